#pragma once

#include "core/IntConversion.h"
#include "keyconfig/KeyConfigReport.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pinkeys {

// What one click on Button1 does, in this order: show `message` and stop when it is set; otherwise
// rewrite edtHID, log the first `linesBeforeSend` lines, stop with `error` when it is set, send
// `report` when `send` is set, log the other lines, and store `report` in slot `storeSlot` when
// `store` is set.
struct KeyConfigOutcome {
    KeyConfigReport report;
    QString message;
    std::optional<QString> newHid;
    QStringList log;
    // Lines of `log` written before the send (all of them when nothing is sent).
    qsizetype linesBeforeSend = 0;
    std::optional<ConversionError> error;
    bool send = false;
    bool store = false;
    // The pin selector's index (also when it is hidden); may lie outside the ten slots.
    int storeSlot = -1;

    // Appends a line, before or after the send by the time of the call.
    void logLine(const QString& text) {
        log.append(text);
        if (!send)
            linesBeforeSend = log.size();
    }
};

} // namespace pinkeys
