/*
 * Converts the moment to local time once, so that the date and the time belong together.
 */
#include "core/LogLine.h"

#include <QLocale>

namespace pinkeys {

QString FormatLogLine(const QDateTime& when, const QString& text) {
    const QDateTime local = when.toLocalTime();
    return QLocale().toString(local.date(), QLocale::ShortFormat) + u' ' +
           local.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(": ") + text;
}

} // namespace pinkeys
