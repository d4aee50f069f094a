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

QStringList SplitFields(const QString& line) {
    return line.split(QLatin1Char('|'));
}

QString JoinScriptText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QStringList SplitScriptText(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

} // namespace pinkeys
