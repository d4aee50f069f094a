/*
 * Builds key settings from arbitrary bytes, encodes them and checks that the outcome is
 * consistent. The first 8 bytes choose the indexes, switches and moves; the rest is split at zero
 * bytes into texts for the string fields and then the script. The settings are not made to fit
 * together, so the encoder also meets combinations that make no sense.
 */
#include "keyconfig/KeyConfigEncoder.h"

#include <cstddef>
#include <cstdint>

using namespace pinkeys;

namespace {

// The callers pass the top three bits of a byte, 0 to 7, which the remainder leaves as they are.
MoveChoice choiceOf(std::uint8_t bits) {
    return static_cast<MoveChoice>(bits % 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHead = 8;
    if (size < kHead)
        return 0;
    KeyConfigSettings s;
    // The - 1 in the index lines lets each index also be -1; this one runs from -1 to 6.
    s.pageIndex = data[0] % 8 - 1;
    // Each switch has its own bit: 5 sets ctrl and alt and leaves the others off.
    s.ctrl = data[1] & 1;
    s.shift = data[1] & 2;
    s.alt = data[1] & 4;
    s.win = data[1] & 8;
    s.absPointer.absolute = data[1] & 16;
    s.uiIsChinese = data[1] & 32;
    s.pinSelectorVisible = data[1] & 64;
    s.triggerIndex = data[2] % 6 - 1;
    s.pinIndex = data[3] % 14 - 1;
    s.specialKeyIndex = data[4] % 40 - 1;
    s.functionKeyIndex = data[5] % 40 - 1;
    s.consumerIndex = data[6] % 40 - 1;
    // One byte feeds three indexes, so they vary together: 20 gives 3 for the mouse, 1 for the
    // absolute pointer and 19 for the joystick.
    s.mouse.buttonIndex = data[7] % 8 - 1;
    s.absPointer.buttonIndex = data[7] / 8 % 8 - 1;
    s.joystick.buttonIndex = data[7] % 40 - 1;
    // Bytes 4 to 6 are used twice: 165 gives specialKeyIndex 165 % 40 - 1 = 4 and, from its top
    // three bits, move 5.
    s.mouse.move = choiceOf(data[4] >> 5);
    s.absPointer.move = choiceOf(data[5] >> 5);
    s.absPointer.wheel = choiceOf(data[6] >> 5);

    const QByteArray rest(reinterpret_cast<const char*>(data + kHead), static_cast<qsizetype>(size - kHead));
    const QList<QByteArray> texts = rest.split('\0');
    // The order decides which text goes to which field, so a field put in the middle changes the
    // meaning of inputs already collected.
    QString* fields[] = {&s.keyString,
                         &s.input,
                         &s.hid,
                         &s.customConsumer,
                         &s.irCode,
                         &s.mouse.up,
                         &s.mouse.down,
                         &s.mouse.left,
                         &s.mouse.right,
                         &s.mouse.wheelUp,
                         &s.mouse.wheelDown,
                         &s.absPointer.up,
                         &s.absPointer.down,
                         &s.absPointer.left,
                         &s.absPointer.right,
                         &s.absPointer.wheelUp,
                         &s.absPointer.wheelDown,
                         &s.absPointer.x,
                         &s.absPointer.y,
                         &s.absPointer.screenWidth,
                         &s.absPointer.screenHeight,
                         &s.joystick.x,
                         &s.joystick.y,
                         &s.joystick.z};
    qsizetype i = 0;
    // With fewer texts than fields, the remaining fields keep their defaults.
    for (QString* field : fields) {
        if (i < texts.size())
            *field = QString::fromUtf8(texts[i++]);
    }
    // The texts after the 24 fields become script lines, in order.
    for (; i < texts.size(); ++i)
        s.script.append(QString::fromUtf8(texts[i]));

    const KeyConfigOutcome outcome = EncodeKeyConfig(s);
    if (outcome.report.payloadLength > KeyConfigReport::PayloadSize)
        __builtin_trap();
    // The count splits the log in two, so it may equal the log's size but not pass it.
    if (outcome.linesBeforeSend < 0 || outcome.linesBeforeSend > outcome.log.size())
        __builtin_trap();
    // An outcome either sends the report or carries a message, not both; neither is allowed.
    if (outcome.send && !outcome.message.isEmpty())
        __builtin_trap();
    return 0;
}
