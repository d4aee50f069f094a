#pragma once

#include "core/ScriptLines.h"
#include "keyconfig/KeyConfigReport.h"
#include "keyconfig/KeyConfigSettings.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace pinkeys {

// The movement fields that a pointer path rewrites with the magnitude of the movement it used.
enum class MovementField { Up, Down, Left, Right, AbsUp, AbsDown, AbsLeft, AbsRight };

struct MovementRewrite {
    MovementField field;
    QString text;
    friend bool operator==(const MovementRewrite&, const MovementRewrite&) = default;
};

// What one click on Button1 does, in this order: show `message` and stop when it is set; otherwise
// rewrite edtHID and the movement field, put the keyboard tab's rgfn and RadioGroup1 back on "无" when
// `resetKeyboardKeys` is set, log the first `linesBeforeSend` lines, stop by raising `error` when it is
// set, send `report` when `send` is set, log the other lines, write `scriptLines` to the script file
// AppDir() + `scriptFile` when that is set (a failure ends the click there), and store `report` in slot
// `storeSlot` when `store` is set.
struct KeyConfigOutcome {
    // The snapshot the outcome was built from.
    KeyConfigSettings settings;
    KeyConfigReport report;
    QString message;
    std::optional<QString> newHid;
    std::optional<MovementRewrite> newMovement;
    bool resetKeyboardKeys = false;
    QStringList log;
    // Lines of `log` written before the send (all of them when nothing is sent).
    qsizetype linesBeforeSend = 0;
    // The error that ends the click (ConversionError, DivisionByZeroError), raised as it is.
    std::exception_ptr error;
    bool send = false;
    std::optional<QString> scriptFile;
    ScriptLines scriptLines;
    bool store = false;
    // The pin selector's index (also when it is hidden); may lie outside the ten slots.
    int storeSlot = -1;

    // Appends a line, before or after the send by the time of the call.
    void logLine(const QString& text) {
        log.append(text);
        if (!send)
            linesBeforeSend = log.size();
    }
    template <class Error> void fail(const Error& e) { error = std::make_exception_ptr(e); }
};

} // namespace pinkeys
