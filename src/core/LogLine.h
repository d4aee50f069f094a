#pragma once

#include <QDateTime>
#include <QString>

namespace pinkeys {

// One event log line: the local date in the locale's short format, the time as 24-hour "HH:mm:ss",
// then ": " and the text.
QString FormatLogLine(const QDateTime& when, const QString& text);

} // namespace pinkeys
