/*
 * Builds a script line from its three texts, splits one back into fields, and supplies an example
 * parameter for each of the first three operations.
 */
#include "automation/ScriptLine.h"

namespace pinkeys {

QString DefaultParameter(int itemIndex) {
    switch (itemIndex) {
    case 0:
        return QStringLiteral("c:\\Windows\\System32\\calc.exe");
    case 1:
        return QStringLiteral("a");
    case 2:
        return QStringLiteral("100,100");
    default:
        return {};
    }
}

QString FormatScriptLine(const QString& operation, const QString& parameter, const QString& delay) {
    return operation + QStringLiteral(" |") + parameter + QLatin1Char('|') + delay;
}

// "a|b|" gives "a", "b" and an empty third field.
QStringList SplitFields(const QString& line) {
    return line.split(QLatin1Char('|'));
}

} // namespace pinkeys
