#pragma once

#include "keyconfig/KeyConfigOutcome.h"

#include <QByteArray>
#include <QStringList>

#include <exception>

// The name of the control a movement rewrite goes to.
inline QString MovementFieldName(pinkeys::MovementField field) {
    using pinkeys::MovementField;
    switch (field) {
    case MovementField::Up:
        return QStringLiteral("edtup");
    case MovementField::Down:
        return QStringLiteral("edtdown");
    case MovementField::Left:
        return QStringLiteral("edtleft");
    case MovementField::Right:
        return QStringLiteral("edtright");
    case MovementField::AbsUp:
        return QStringLiteral("edtabsup");
    case MovementField::AbsDown:
        return QStringLiteral("edtabsdown");
    case MovementField::AbsLeft:
        return QStringLiteral("edtabsleft");
    case MovementField::AbsRight:
        return QStringLiteral("edtabsright");
    }
    return QStringLiteral("?");
}

// What a click did, as one list in the order it happens: "message <text>", "<field> := <text>" for a
// rewritten movement field, "reset keyboard keys", the log lines, "error <text>", "send" at its place
// among the log lines, "write <script file>" and "store <slot>".
inline QStringList EncoderTrace(const pinkeys::KeyConfigOutcome& outcome) {
    if (!outcome.message.isEmpty())
        return {QStringLiteral("message ") + outcome.message};
    QStringList trace;
    if (outcome.newMovement)
        trace << MovementFieldName(outcome.newMovement->field) + QStringLiteral(" := ") +
                     outcome.newMovement->text;
    if (outcome.resetKeyboardKeys)
        trace << QStringLiteral("reset keyboard keys");
    trace << outcome.log.mid(0, outcome.linesBeforeSend);
    if (outcome.error) {
        try {
            std::rethrow_exception(outcome.error);
        } catch (const std::exception& error) {
            trace << QStringLiteral("error ") + QString::fromUtf8(error.what());
        }
    }
    if (outcome.send)
        trace << QStringLiteral("send");
    trace << outcome.log.mid(outcome.linesBeforeSend);
    if (outcome.scriptFile)
        trace << QStringLiteral("write ") + *outcome.scriptFile;
    if (outcome.store)
        trace << QStringLiteral("store %1").arg(outcome.storeSlot);
    return trace;
}

// The 64 report bytes: `prefix` given in hexadecimal, zeros after it.
inline QByteArray ReportBytes(const char* prefix) {
    QByteArray bytes = QByteArray::fromHex(prefix);
    bytes.append(64 - bytes.size(), '\0');
    return bytes;
}
