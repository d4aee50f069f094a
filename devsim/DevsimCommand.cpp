/*
 * Turns one typed line into a DevsimCommand, and number text into a 32-bit value. The line is
 * split at whitespace; the first word, matched with case, picks a branch, which checks its
 * arguments through numberIn() or hexBytes() before it fills in the result. A line that fails a
 * check leaves through failure(), so callers see either a complete command or an error text. The
 * compiled patterns are the only state kept between calls.
 */
#include "devsim/DevsimCommand.h"

#include "core/IntConversion.h"
#include "devsim/protocol/DevsimProtocol.h"

#include <QRegularExpression>
#include <QStringList>

namespace pinkeys {

namespace {

// Starts from a fresh command, so the kind stays Nothing and no half-filled field reaches the
// caller.
DevsimCommand failure(const QString& text) {
    DevsimCommand command;
    command.error = text;
    return command;
}

// Both bounds are inclusive. Text that is no number and a number out of range give the same empty
// result, so callers need one message for both.
std::optional<int> numberIn(const QString& text, int low, int high) {
    const std::optional<int> value = TryStrToInt(text);
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

// Hex tokens: one or two digits give one byte; longer tokens give one byte per two digits.
std::optional<QByteArray> hexBytes(const QStringList& tokens) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    QByteArray bytes;
    for (const QString& token : tokens) {
        // "5" gives 05 and "0aff" gives 0A FF, but "abc" is refused because its last digit would
        // have no partner. No tokens at all give an empty array rather than a failure, so callers
        // must check the count.
        if (!hex.match(token).hasMatch() || (token.size() > 2 && token.size() % 2))
            return std::nullopt;
        for (qsizetype i = 0; i < token.size(); i += 2)
            bytes.append(static_cast<char>(token.mid(i, 2).toUInt(nullptr, 16)));
    }
    return bytes;
}

} // namespace

QString devsimCommandSummary() {
    return QStringLiteral("press N, release N, ir PIN CODE, ircode B2 B3 B4 B5, log TEXT, raw HEX..., "
                          "unplug, plug, quit");
}

DevsimCommand parseDevsimCommand(const QString& line) {
    const QString trimmed = line.trimmed();
    // Compiled once: compiling the pattern costs more than splitting a line with it.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Skipping empty parts makes a blank line an empty list instead of one empty word.
    const QStringList words = trimmed.split(space, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString& verb = words[0];
    const QStringList args = words.mid(1);
    DevsimCommand command;

    if (verb == QLatin1String("press") || verb == QLatin1String("release")) {
        // The count is tested first because args[0] must exist before it is read.
        const auto pin = args.size() == 1 ? numberIn(args[0], 1, 10) : std::nullopt;
        if (!pin)
            return failure(QStringLiteral("%1 needs one pin number from 1 to 10").arg(verb));
        command.kind =
            verb == QLatin1String("press") ? DevsimCommand::Kind::Press : DevsimCommand::Kind::Release;
        command.pin = *pin;
    } else if (verb == QLatin1String("ir")) {
        // The pin may be any byte value here, unlike the 1 to 10 of press and release.
        const auto pin = args.size() == 2 ? numberIn(args[0], 0, 255) : std::nullopt;
        const auto code = args.size() == 2 ? numberIn(args[1], 0, 255) : std::nullopt;
        if (!pin || !code)
            return failure(QStringLiteral("ir needs a pin and a key code, each from 0 to 255"));
        command.kind = DevsimCommand::Kind::InfraredKey;
        command.pin = *pin;
        command.code = static_cast<std::uint8_t>(*code);
    } else if (verb == QLatin1String("ircode")) {
        const auto bytes = hexBytes(args);
        // Both counts matter: "01020304" is four bytes in one token, and "0102 03 04 05" is four
        // tokens but five bytes. Each is refused.
        if (args.size() != 4 || !bytes || bytes->size() != 4)
            return failure(QStringLiteral("ircode needs four hex bytes"));
        command.kind = DevsimCommand::Kind::InfraredCode;
        command.bytes = *bytes;
    } else if (verb == QLatin1String("log")) {
        command.kind = DevsimCommand::Kind::Log;
        // Cut from the line rather than joined from the words, so blanks inside the text survive.
        // A bare "log" is accepted with empty text.
        command.text = trimmed.mid(verb.size()).trimmed();
    } else if (verb == QLatin1String("raw")) {
        const auto bytes = hexBytes(args);
        if (!bytes || bytes->isEmpty() || bytes->size() > kDevsimMaxPayload)
            return failure(
                QStringLiteral("raw needs 1 to %1 hex bytes, report-ID byte first").arg(kDevsimMaxPayload));
        command.kind = DevsimCommand::Kind::Raw;
        command.bytes = *bytes;
    } else if (verb == QLatin1String("unplug") || verb == QLatin1String("plug") ||
               verb == QLatin1String("quit")) {
        if (!args.isEmpty())
            return failure(QStringLiteral("%1 takes no arguments").arg(verb));
        command.kind = verb == QLatin1String("unplug") ? DevsimCommand::Kind::Unplug
                       : verb == QLatin1String("plug") ? DevsimCommand::Kind::Plug
                                                       : DevsimCommand::Kind::Quit;
    } else {
        return failure(
            QStringLiteral("unknown command '%1'; commands: %2").arg(verb, devsimCommandSummary()));
    }
    return command;
}

std::optional<std::uint32_t> parseDevsimUnsigned(const QString& text) {
    // Group 1 captures only hexadecimal digits, so its length tells the two forms apart below.
    // Signs and a bare "0x" do not match, and "010" is read as decimal ten.
    static const QRegularExpression number(QStringLiteral("^(?:[0-9]+|0[xX]([0-9A-Fa-f]+))$"));
    const auto match = number.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qulonglong value = match.capturedLength(1) ? match.captured(1).toULongLong(&ok, 16)
                                                     : match.captured(0).toULongLong(&ok, 10);
    // ok is false when the digits overflow 64 bits; the second test catches values such as
    // 4294967296, which fit in 64 bits but not in 32.
    if (!ok || value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

} // namespace pinkeys
