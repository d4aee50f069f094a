#pragma once

#include "keyconfig/KeyConfigOutcome.h"

#include <QByteArray>
#include <QStringList>

// What a click did, as one list in the order it happens: "message <text>", the log lines, "error
// <text>", "send" at its place among the log lines, and "store <slot>".
inline QStringList EncoderTrace(const pinkeys::KeyConfigOutcome& outcome) {
    if (!outcome.message.isEmpty())
        return {QStringLiteral("message ") + outcome.message};
    QStringList trace = outcome.log.mid(0, outcome.linesBeforeSend);
    if (outcome.error)
        trace << QStringLiteral("error ") + QString::fromUtf8(outcome.error->what());
    if (outcome.send)
        trace << QStringLiteral("send");
    trace << outcome.log.mid(outcome.linesBeforeSend);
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
