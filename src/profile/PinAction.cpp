/*
 * Reads and writes the one-line text of a pin's action and converts actions to and from the
 * settings of the key configuration. ParsePinAction splits the text into words, chooses a parser
 * by the first one and returns an action or an error message; FormatPinAction writes such a text
 * again. SettingsOfAction fills in the settings that stand for an action, while ActionOfSettings
 * encodes settings and reads the action back from the report and the typed fields. Both directions
 * use the same name tables, whose positions are the indices kept in actions and settings, so the
 * entries must keep their order.
 */
#include "profile/PinAction.h"

#include "automation/ScriptLine.h"
#include "automation/ScriptStep.h"
#include "core/IntConversion.h"
#include "core/ScriptOperation.h"
#include "core/TextUtil.h"
#include "keyconfig/ConsumerKeyTable.h"
#include "keyconfig/HexParse.h"
#include "keyconfig/KeyConfigEncoder.h"
#include "keyconfig/KeyUsage.h"
#include "profile/KeyboardKeyNames.h"

#include <algorithm>


namespace pinkeys {
namespace {

// The lengths of these tables are repeated as plain counts in the calls of IndexOf and must be
// changed together with them.
constexpr const char* TriggerNames[] = {"level", "falling", "both"};
constexpr const char* ConsumerNames[] = {
    "mute",   "volume-down", "volume-up", "next-track", "previous-track", "stop",      "play-pause",
    "fast-forward", "rewind", "sleep",  "power-off",  "home",           "menu",      "back",
    "calculator"};
// Position 0 stands for no button. Its empty name holds the place, and IndexOf does not match it,
// so "left" is 1.
constexpr const char* MouseButtonNames[] = {"", "left", "middle", "right"};
constexpr const char* PointerButtonNames[] = {"", "left", "middle", "right", "x1", "x2"};

constexpr int KeyboardReportBytes = 8;
constexpr int MaxHidBytes = 8;
constexpr int MaxStringKeys = 18;
// The largest positive value of a signed byte, the form in which the report carries movements.
constexpr int MaxMovement = 127;
// One bit for each button in a 16-bit mask.
constexpr int JoystickButtons = 16;

// The words of an action: blank-separated, a word in double quotes taken whole with \" for a quote; a
// backslash right before the quote that ends the text is itself (a quoted name may end in one). Empty
// on an unclosed quote.
std::optional<QStringList> Words(const QString& text, QString* error) {
    QStringList words;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        if (text[i] == u'"') {
            QString word;
            ++i;
            bool closed = false;
            while (i < text.size()) {
                // The quote counts as escaped only when something follows it. In "a\"b" the word
                // is a"b; in "a\" the backslash stays and the quote closes the text.
                if (text[i] == u'\\' && i + 2 < text.size() && text[i + 1] == u'"') {
                    word += u'"';
                    i += 2;
                } else if (text[i] == u'"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    word += text[i++];
                }
            }
            if (!closed) {
                *error = QStringLiteral("the quoted text has no closing \"");
                return std::nullopt;
            }
            // A quoted word is marked so that "12" stays text.
            words << QStringLiteral("\"") + word;
            continue;
        }
        QString word;
        // A quote inside an unquoted word is an ordinary character: a"b is one word.
        while (i < text.size() && !text[i].isSpace())
            word += text[i++];
        words << word;
    }
    return words;
}

// Escapes quotes only, since Words reads a backslash before any other character as itself. A text
// that ends in a backslash reads back unchanged only as the last word of the line, which is where
// FormatPinAction puts it.
QString Quoted(const QString& text) {
    QString escaped = text;
    escaped.replace(QStringLiteral("\""), QStringLiteral("\\\""));
    return QStringLiteral("\"") + escaped + QStringLiteral("\"");
}

// The whole word has to be a number that fits an int: "12a", an empty word and "3000000000" give
// nullopt.
std::optional<int> Decimal(const QString& word) {
    bool ok = false;
    const int value = word.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// The position of a name in any letter case, or -1.
int IndexOf(const char* const* names, int count, const QString& word) {
    for (int i = 0; i < count; ++i) {
        if (word.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0 && names[i][0] != '\0')
            return i;
    }
    return -1;
}

// Knows only the plain directions; a caller that reads a wheel turns Up and Down into WheelUp and
// WheelDown.
std::optional<MoveChoice> DirectionOf(const QString& word) {
    const QString lower = word.toLower();
    if (lower == u"up")
        return MoveChoice::Up;
    if (lower == u"down")
        return MoveChoice::Down;
    if (lower == u"left")
        return MoveChoice::Left;
    if (lower == u"right")
        return MoveChoice::Right;
    return std::nullopt;
}

// Wheel and plain moves share their words, as the word "wheel" or "move" in front tells them
// apart. Other choices give an empty text.
QString DirectionName(MoveChoice move) {
    switch (move) {
    case MoveChoice::Up:
    case MoveChoice::WheelUp:
        return QStringLiteral("up");
    case MoveChoice::Down:
    case MoveChoice::WheelDown:
        return QStringLiteral("down");
    case MoveChoice::Left:
        return QStringLiteral("left");
    case MoveChoice::Right:
        return QStringLiteral("right");
    default:
        return {};
    }
}

// ASCII only; QChar::isDigit would also accept the digits of other scripts.
bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsHexPair(const QString& text) {
    return text.size() == 2 && IsHexDigit(text[0]) && IsHexDigit(text[1]);
}

// Strict hex bytes: each word two hex digits.
std::optional<QByteArray> HexWords(const QStringList& words, QString* error) {
    QByteArray bytes;
    for (const QString& word : words) {
        // Used only after the check below has passed: toUInt alone would also take "A" or "0A1".
        // No words at all give an empty array, so callers check the length.
        const uint value = word.toUInt(nullptr, 16);
        if (!IsHexPair(word)) {
            *error = QStringLiteral("\"%1\" is not a byte in hex (two digits such as 0A)").arg(word);
            return std::nullopt;
        }
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

QString HexText(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Why the string tab cannot type `text` as written, empty when it can.
QString StringProblem(const QString& typed) {
    // Every pass of the loop counts one key, however many characters it consumes: "ab\x3D" has six
    // characters and three keys. The limit therefore applies to keys, not to the length of the
    // text.
    if (typed.isEmpty())
        return QStringLiteral("the string is empty");
    QString text = typed;
    // The two typed characters \n become one line break, which counts as one key.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    int keys = 0;
    for (qsizetype i = 0; i < text.size(); ++keys) {
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'x') {
            // Near the end of the text mid returns fewer than two characters, which IsHexPair
            // refuses by size.
            if (!IsHexPair(text.mid(i + 2, 2)))
                return QStringLiteral("\"\\x\" needs two hex digits (\\x3D is F4)");
            i += 4;
            continue;
        }
        if (QCharToUsage(text[i]) == NoUsage)
            return QStringLiteral("no key types \"%1\"").arg(text[i]);
        ++i;
    }
    if (keys > MaxStringKeys)
        return QStringLiteral("%1 keys are too many: a string types at most %2").arg(keys).arg(MaxStringKeys);
    return {};
}

// Both bounds are allowed values. On failure the message names the word and the range, and the
// result is empty.
std::optional<int> Amount(const QString& word, int low, int high, QString* error) {
    const std::optional<int> value = Decimal(word);
    if (!value || *value < low || *value > high) {
        *error = QStringLiteral("\"%1\" is not a number from %2 to %3").arg(word).arg(low).arg(high);
        return std::nullopt;
    }
    return value;
}

// A result holds either an action and an empty error, or no action and a message.
ActionParse Fail(const QString& error) {
    return {std::nullopt, error};
}

// Splits the combination at "+", collects the modifiers as bits and takes at most one key.
// ctrl+shift+f5 gives the bits 0x01 and 0x02, together 0x03, and usage 0x3E.
ActionParse ParseKey(const QStringList& args) {
    if (args.size() != 1)
        return Fail(QStringLiteral("key takes one combination such as ctrl+shift+f5"));
    PinAction action;
    action.kind = PinAction::Kind::Key;
    const QStringList parts = args[0].split(u'+');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty())
            return Fail(QStringLiteral("\"%1\" has an empty part between \"+\"").arg(args[0]));
        // Modifiers are tried first in every place, the last one too, so "ctrl+shift" without a
        // key is accepted and leaves the usage as it was.
        if (const std::optional<std::uint8_t> bit = ModifierOfName(part)) {
            action.modifiers |= *bit;
            continue;
        }
        // Only the last part may be a key, so "a+b" fails at "a".
        if (i + 1 != parts.size())
            return Fail(QStringLiteral("unknown modifier \"%1\" (ctrl, shift, alt, win)").arg(part));
        if (const std::optional<std::uint8_t> usage = KeyboardUsageOfName(part)) {
            action.usage = *usage;
        } else if (part.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
            const QString digits = part.mid(2);
            const uint hex = digits.toUInt(nullptr, 16);
            // The length is checked before the cast below, which would cut 0x1FF to 0xFF. Usage 0
            // is refused because it stands for no key.
            if (digits.isEmpty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), IsHexDigit) ||
                hex == 0)
                return Fail(QStringLiteral("\"%1\" is not a key usage from 0x01 to 0xFF").arg(part));
            action.usage = static_cast<std::uint8_t>(hex);
        } else {
            return Fail(QStringLiteral("unknown key name \"%1\" (pinkeys keys lists them)").arg(part));
        }
    }
    return {action, {}};
}

ActionParse ParseMouse(const QStringList& args) {
    PinAction action;
    QString error;
    // A single word is a button; movements and the wheel take three words.
    if (args.size() == 1) {
        action.kind = PinAction::Kind::MouseButton;
        action.button = IndexOf(MouseButtonNames, 4, args[0]);
        if (action.button < 1)
            return Fail(QStringLiteral("unknown mouse button \"%1\" (left, middle, right)").arg(args[0]));
        return {action, {}};
    }
    // "mouse" without arguments gets this far, so the first word is read only when there is one.
    const bool wheel = !args.isEmpty() && args[0].compare(u"wheel", Qt::CaseInsensitive) == 0;
    const bool move = !args.isEmpty() && args[0].compare(u"move", Qt::CaseInsensitive) == 0;
    if (args.size() != 3 || (!wheel && !move))
        return Fail(QStringLiteral("mouse takes a button, \"move DIRECTION N\" or \"wheel up|down N\""));
    const std::optional<MoveChoice> direction = DirectionOf(args[1]);
    // The wheel turns up and down only, so "wheel left 3" is refused although DirectionOf knows
    // the word.
    if (!direction || (wheel && *direction != MoveChoice::Up && *direction != MoveChoice::Down))
        return Fail(QStringLiteral("unknown direction \"%1\"").arg(args[1]));
    const std::optional<int> amount = Amount(args[2], 1, MaxMovement, &error);
    if (!amount)
        return Fail(error);
    action.kind = wheel ? PinAction::Kind::MouseWheel : PinAction::Kind::MouseMove;
    // A move keeps its direction; for the wheel, Up and Down become the wheel choices that the
    // settings use.
    action.move = !wheel ? *direction : *direction == MoveChoice::Up ? MoveChoice::WheelUp : MoveChoice::WheelDown;
    action.amount = *amount;
    return {action, {}};
}

// Reads up to three optional groups in a fixed order: a position or a move, then a button, then
// the wheel. The index i moves past each group that was read: "move left 5 button right wheel up
// 2" takes it to 3, 5 and 8. No group at all is accepted.
ActionParse ParsePointer(const QStringList& args) {
    PinAction action;
    action.kind = PinAction::Kind::Pointer;
    QString error;
    qsizetype i = 0;
    // False past the end of the arguments, so it can be asked without a check of the length.
    auto is = [&args](qsizetype at, const char* word) {
        return at < args.size() && args[at].compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    // A comma marks a position: "100,200 --screen 1920x1080" takes three words. The split must
    // give exactly two numbers, so "1,2,3" fails.
    if (i < args.size() && args[i].contains(u',')) {
        const QStringList xy = args[i].split(u',');
        const std::optional<int> x = xy.size() == 2 ? Decimal(xy[0]) : std::nullopt;
        const std::optional<int> y = xy.size() == 2 ? Decimal(xy[1]) : std::nullopt;
        if (!x || !y || *x < 0 || *y < 0)
            return Fail(QStringLiteral("\"%1\" is not a screen position X,Y").arg(args[i]));
        if (!is(i + 1, "--screen") || i + 2 >= args.size())
            return Fail(QStringLiteral("a screen position needs the screen size: --screen WIDTHxHEIGHT"));
        const QStringList size = args[i + 2].toLower().split(u'x');
        const std::optional<int> width = size.size() == 2 ? Decimal(size[0]) : std::nullopt;
        const std::optional<int> height = size.size() == 2 ? Decimal(size[1]) : std::nullopt;
        if (!width || !height || *width < 1 || *height < 1)
            return Fail(QStringLiteral("\"%1\" is not a screen size WIDTHxHEIGHT").arg(args[i + 2]));
        action.absolute = true;
        action.x = *x;
        action.y = *y;
        action.screenWidth = *width;
        action.screenHeight = *height;
        i += 3;
    } else if (is(i, "move")) {
        // The length check covers both the direction and the amount, so args[i + 2] exists once a
        // direction was found.
        const std::optional<MoveChoice> direction = i + 2 < args.size() ? DirectionOf(args[i + 1]) : std::nullopt;
        if (!direction)
            return Fail(QStringLiteral("abs move takes a direction (up, down, left, right) and an amount"));
        const std::optional<int> amount = Amount(args[i + 2], 1, MaxMovement, &error);
        if (!amount)
            return Fail(error);
        action.move = *direction;
        action.amount = *amount;
        i += 3;
    }
    if (is(i, "button")) {
        action.button = i + 1 < args.size() ? IndexOf(PointerButtonNames, 6, args[i + 1]) : -1;
        if (action.button < 1)
            return Fail(QStringLiteral("abs button takes left, middle, right, x1 or x2"));
        i += 2;
    }
    if (is(i, "wheel")) {
        const std::optional<MoveChoice> direction = i + 2 < args.size() ? DirectionOf(args[i + 1]) : std::nullopt;
        // A missing direction is an empty optional, which differs from both values and so fails
        // here too.
        if (direction != MoveChoice::Up && direction != MoveChoice::Down)
            return Fail(QStringLiteral("abs wheel takes up or down and an amount"));
        const std::optional<int> amount = Amount(args[i + 2], 1, MaxMovement, &error);
        if (!amount)
            return Fail(error);
        action.wheel = *direction == MoveChoice::Up ? MoveChoice::WheelUp : MoveChoice::WheelDown;
        action.wheelAmount = *amount;
        i += 3;
    }
    // Whatever is left is an unknown word or a group out of order, such as a button after the
    // wheel.
    if (i != args.size())
        return Fail(QStringLiteral("abs does not take \"%1\" there").arg(args[i]));
    return {action, {}};
}

// Reads pairs of a name and a number in any order. A name given twice keeps its last value, and no
// pairs at all are accepted.
ActionParse ParseJoystick(const QStringList& args) {
    PinAction action;
    action.kind = PinAction::Kind::Joystick;
    QString error;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString name = args[i].toLower();
        if (i + 1 >= args.size())
            return Fail(QStringLiteral("joystick %1 needs a number").arg(name));
        if (name == u"button") {
            const std::optional<int> button = Amount(args[i + 1], 1, JoystickButtons, &error);
            if (!button)
                return Fail(error);
            action.button = *button;
        } else if (name == u"x" || name == u"y" || name == u"z") {
            // The full range of a signed byte, the form in which ActionOfSettings reads the axes
            // back.
            const std::optional<int> value = Amount(args[i + 1], -128, 127, &error);
            if (!value)
                return Fail(error);
            // The letters x, y and z follow one another, so they give the positions 0, 1 and 2.
            action.axes[static_cast<std::size_t>(name[0].unicode() - u'x')] = *value;
        } else {
            return Fail(QStringLiteral("joystick takes button N, x N, y N and z N, not \"%1\"").arg(args[i]));
        }
    }
    return {action, {}};
}

} // namespace

// Also reads the longer spellings "falling-edge" and "both-edges", which TriggerName does not
// write.
std::optional<int> TriggerIndexOfName(const QString& name) {
    const int index = IndexOf(TriggerNames, 3, name);
    if (index >= 0)
        return index;
    if (name.compare(u"falling-edge", Qt::CaseInsensitive) == 0)
        return 1;
    if (name.compare(u"both-edges", Qt::CaseInsensitive) == 0)
        return 2;
    return std::nullopt;
}

QString TriggerName(int triggerIndex) {
    // An index outside the table reads as "level", so -1 and 3 give the same name as 0.
    return QString::fromLatin1(TriggerNames[triggerIndex >= 1 && triggerIndex <= 2 ? triggerIndex : 0]);
}

QStringList ConsumerKeyNames() {
    QStringList names;
    for (const char* name : ConsumerNames)
        names << QString::fromLatin1(name);
    return names;
}

// The entry for one line of text. Each branch returns its own result, so a word that matches no
// branch reaches the message at the end.
ActionParse ParsePinAction(const QString& text) {
    QString error;
    const std::optional<QStringList> words = Words(text, &error);
    if (!words)
        return Fail(error);
    if (words->isEmpty())
        return Fail(QStringLiteral("no action"));
    // Only the verb is put in lower case; the arguments keep theirs, because file names and typed
    // strings depend on it.
    const QString verb = words->front().toLower();
    const QStringList args = words->mid(1);
    PinAction action;
    if (verb == u"key")
        return ParseKey(args);
    if (verb == u"keyboard-report" || verb == u"hid") {
        const std::optional<QByteArray> bytes = HexWords(args, &error);
        if (!bytes)
            return Fail(error);
        const bool keyboard = verb == u"keyboard-report";
        // A keyboard report takes at least the 8 bytes of a plain report and at most the payload;
        // "hid" takes 2 to 8 bytes.
        const int low = keyboard ? KeyboardReportBytes : 2;
        const int high = keyboard ? KeyConfigReport::PayloadSize : MaxHidBytes;
        if (bytes->size() < low || bytes->size() > high)
            return Fail(QStringLiteral("%1 takes %2 to %3 bytes in hex").arg(verb).arg(low).arg(high));
        action.kind = keyboard ? PinAction::Kind::KeyboardReport : PinAction::Kind::Hid;
        action.bytes = *bytes;
        return {action, {}};
    }
    if (verb == u"consumer") {
        action.kind = PinAction::Kind::Consumer;
        // More or fewer than one word count as unknown, and the message then shows all of them.
        action.consumerIndex = args.size() == 1 ? IndexOf(ConsumerNames, 15, args[0]) : -1;
        if (action.consumerIndex < 0)
            return Fail(QStringLiteral("unknown consumer key \"%1\" (%2)")
                            .arg(args.join(u' '), ConsumerKeyNames().join(QStringLiteral(", "))));
        return {action, {}};
    }
    if (verb == u"string") {
        // Words leaves the opening quote on a quoted word. This refuses an unquoted text, and
        // mid(1) below removes the mark.
        if (args.size() != 1 || !args[0].startsWith(u'"'))
            return Fail(QStringLiteral("string takes one text in double quotes"));
        action.kind = PinAction::Kind::String;
        // The text is kept as typed, with \n and \x unresolved, so that it can be written out
        // again unchanged.
        action.text = args[0].mid(1);
        const QString problem = StringProblem(action.text);
        if (!problem.isEmpty())
            return Fail(problem);
        return {action, {}};
    }
    if (verb == u"mouse")
        return ParseMouse(args);
    if (verb == u"abs")
        return ParsePointer(args);
    if (verb == u"joystick")
        return ParseJoystick(args);
    if (verb == u"script") {
        if (args.size() > 1)
            return Fail(QStringLiteral("script takes one file name (in double quotes when it has blanks)"));
        action.kind = PinAction::Kind::Script;
        // Only the name is stored; the script file is not opened here.
        if (!args.isEmpty())
            action.scriptFile = args[0].startsWith(u'"') ? args[0].mid(1) : args[0];
        return {action, {}};
    }
    return Fail(QStringLiteral("unknown action \"%1\" (key, keyboard-report, consumer, hid, string, mouse, abs, "
                         "joystick, script)")
                    .arg(words->front()));
}

// Writes words in the form and order that ParsePinAction reads. consumerIndex and the button
// numbers are used as table positions without a check, so the action must hold values within the
// tables.
QString FormatPinAction(const PinAction& action) {
    QStringList words;
    switch (action.kind) {
    case PinAction::Kind::Key: {
        QStringList parts = ModifierNames(action.modifiers);
        // Usage 0 means modifiers alone, which gives a text such as "key ctrl+shift".
        if (action.usage != 0) {
            const QString name = KeyboardKeyName(action.usage);
            // A usage without a name is written with two hex digits, which ParseKey reads back:
            // 0xA5 becomes "0xa5".
            parts << (name.isEmpty() ? QStringLiteral("0x%1").arg(action.usage, 2, 16, QChar(u'0')) : name);
        }
        words << QStringLiteral("key") << parts.join(u'+');
        break;
    }
    case PinAction::Kind::KeyboardReport:
        words << QStringLiteral("keyboard-report") << HexText(action.bytes);
        break;
    case PinAction::Kind::Hid:
        words << QStringLiteral("hid") << HexText(action.bytes);
        break;
    case PinAction::Kind::Consumer:
        words << QStringLiteral("consumer") << QString::fromLatin1(ConsumerNames[action.consumerIndex]);
        break;
    case PinAction::Kind::String:
        words << QStringLiteral("string") << Quoted(action.text);
        break;
    case PinAction::Kind::MouseButton:
        words << QStringLiteral("mouse") << QString::fromLatin1(MouseButtonNames[action.button]);
        break;
    case PinAction::Kind::MouseMove:
    case PinAction::Kind::MouseWheel:
        words << QStringLiteral("mouse")
              << (action.kind == PinAction::Kind::MouseMove ? QStringLiteral("move") : QStringLiteral("wheel"))
              << DirectionName(action.move) << QString::number(action.amount);
        break;
    case PinAction::Kind::Pointer:
        words << QStringLiteral("abs");
        // A position takes the place of a move, as the parser accepts only one of them.
        if (action.absolute) {
            words << QStringLiteral("%1,%2").arg(action.x).arg(action.y) << QStringLiteral("--screen")
                  << QStringLiteral("%1x%2").arg(action.screenWidth).arg(action.screenHeight);
        } else if (action.move != MoveChoice::None && action.move != MoveChoice::Unselected) {
            words << QStringLiteral("move") << DirectionName(action.move) << QString::number(action.amount);
        }
        // Button and wheel must follow in this order, because ParsePointer would reject them the
        // other way round.
        if (action.button > 0)
            words << QStringLiteral("button") << QString::fromLatin1(PointerButtonNames[action.button]);
        if (action.wheel == MoveChoice::WheelUp || action.wheel == MoveChoice::WheelDown)
            words << QStringLiteral("wheel") << DirectionName(action.wheel) << QString::number(action.wheelAmount);
        break;
    case PinAction::Kind::Joystick:
        words << QStringLiteral("joystick");
        if (action.button > 0)
            words << QStringLiteral("button") << QString::number(action.button);
        for (std::size_t i = 0; i < action.axes.size(); ++i) {
            // Axes at 0 are left out. Position 1 gives the letter y, so the axes 0, -5, 0 become
            // "y -5".
            if (action.axes[i] != 0)
                words << QString(QChar(u'x' + static_cast<int>(i))) << QString::number(action.axes[i]);
        }
        break;
    case PinAction::Kind::Script:
        words << QStringLiteral("script");
        // The quotes are needed only for blanks and quotes in the name; without them Words would
        // split the name or misread its first character.
        if (!action.scriptFile.isEmpty())
            words << (std::any_of(action.scriptFile.begin(), action.scriptFile.end(),
                                  [](QChar c) { return c.isSpace() || c == u'"'; })
                          ? Quoted(action.scriptFile)
                          : action.scriptFile);
        break;
    }
    return words.join(u' ');
}

// Checks a line for exactly three fields, a known operation and a readable delay; the parameter
// itself is not looked at. The number of fields comes first, as the later checks read fields 0 and
// 2. Empty when the line passes.
QString ScriptLineProblem(const QString& line) {
    const QStringList fields = SplitFields(line);
    if (fields.size() > 3)
        return QStringLiteral("the parameter holds a \"|\", which ends it: \"%1\"").arg(line);
    if (fields.size() < 3)
        return QStringLiteral("\"%1\" is not \"operation |parameter|delay\"").arg(line);
    if (!ScriptOpOf(TrimControl(fields[0])))
        return QStringLiteral("unknown operation \"%1\"").arg(TrimControl(fields[0]));
    if (!ParseDelay(TrimControl(fields[2])))
        return QStringLiteral("the delay \"%1\" is not a number").arg(TrimControl(fields[2]));
    return {};
}

// Chooses the page for the kind of action and fills in its fields; numbers go in as decimal text,
// as if typed. The pin and the trigger are taken over as given.
KeyConfigSettings SettingsOfAction(const PinAction& action, int pinIndex, int triggerIndex) {
    KeyConfigSettings settings;
    settings.pinIndex = pinIndex;
    settings.pinSelectorVisible = true;
    settings.triggerIndex = triggerIndex;
    switch (action.kind) {
    case PinAction::Kind::Key: {
        settings.pageIndex = KeyConfigPage::Keyboard;
        // The tests leave one bit each, and a nonzero result becomes true.
        settings.ctrl = action.modifiers & KeyModifier::Ctrl;
        settings.shift = action.modifiers & KeyModifier::Shift;
        settings.alt = action.modifiers & KeyModifier::Alt;
        settings.win = action.modifiers & KeyModifier::Win;
        // Modifiers alone are complete with the flags set above; there is no key to look for.
        if (action.usage == 0)
            break;
        // Looks for a control that offers the key: first a character from ! to ~, then the special
        // keys, then the function keys. The first match returns. A usage with the ShiftFlag bit
        // set skips the characters.
        for (char16_t c = u'!'; c <= u'~' && !(action.usage & ShiftFlag); ++c) {
            if (CharToUsage(static_cast<std::uint8_t>(c)) == action.usage) {
                settings.input = QString(QChar(c));
                return settings;
            }
        }
        for (int i = 1; i < 18; ++i) {
            if (SpecialKeyUsage(i) == action.usage) {
                settings.specialKeyIndex = i;
                return settings;
            }
        }
        for (int i = 1; i <= 24; ++i) {
            if (FunctionKeyUsage(i) == action.usage) {
                settings.functionKeyIndex = i;
                return settings;
            }
        }
        // A key no control offers goes as a whole report typed into edtHID.
        const std::uint8_t report[KeyboardReportBytes] = {action.modifiers, 0, action.usage, 0, 0, 0, 0, 0};
        // The modifiers are cleared because the report already carries them in byte 0. Ctrl with a
        // usage 0xA5 that no control offers gives the bytes 01 00 A5 and five zeros.
        settings.ctrl = settings.shift = settings.alt = settings.win = false;
        settings.hid = HexBytes(report, KeyboardReportBytes);
        break;
    }
    case PinAction::Kind::KeyboardReport:
        settings.pageIndex = KeyConfigPage::Keyboard;
        settings.hid = HexText(action.bytes);
        break;
    case PinAction::Kind::Consumer:
        settings.pageIndex = KeyConfigPage::Multimedia;
        settings.consumerIndex = action.consumerIndex;
        break;
    case PinAction::Kind::Hid: {
        // The typed bytes (two at least) replace the item's selector and low byte; its high byte is 0.
        settings.pageIndex = KeyConfigPage::Multimedia;
        settings.consumerIndex = 0;
        settings.customConsumer = HexText(action.bytes);
        break;
    }
    case PinAction::Kind::String:
        settings.pageIndex = KeyConfigPage::String;
        settings.keyString = action.text;
        break;
    case PinAction::Kind::MouseButton:
        settings.pageIndex = KeyConfigPage::Mouse;
        settings.mouse.buttonIndex = action.button;
        break;
    case PinAction::Kind::MouseMove:
    case PinAction::Kind::MouseWheel: {
        settings.pageIndex = KeyConfigPage::Mouse;
        MouseTabSettings& mouse = settings.mouse;
        mouse.move = action.move;
        const QString amount = QString::number(action.amount);
        // The two arrays run in parallel: the amount goes only into the field at the position of
        // the chosen move. Left with 5 sets mouse.left to "5" and leaves the others alone.
        QString* fields[] = {&mouse.up, &mouse.down, &mouse.left, &mouse.right, &mouse.wheelUp, &mouse.wheelDown};
        const MoveChoice choices[] = {MoveChoice::Up,    MoveChoice::Down,    MoveChoice::Left,
                                      MoveChoice::Right, MoveChoice::WheelUp, MoveChoice::WheelDown};
        for (int i = 0; i < 6; ++i) {
            if (choices[i] == action.move)
                *fields[i] = amount;
        }
        break;
    }
    case PinAction::Kind::Pointer: {
        settings.pageIndex = KeyConfigPage::AbsolutePointer;
        AbsPointerTabSettings& abs = settings.absPointer;
        abs.buttonIndex = action.button;
        // With a position the move is None, so the switch below fills none of the direction
        // fields.
        abs.move = action.absolute ? MoveChoice::None : action.move;
        const QString amount = QString::number(action.amount);
        switch (abs.move) {
        case MoveChoice::Up:
            abs.up = amount;
            break;
        case MoveChoice::Down:
            abs.down = amount;
            break;
        case MoveChoice::Left:
            abs.left = amount;
            break;
        case MoveChoice::Right:
            abs.right = amount;
            break;
        default:
            break;
        }
        abs.wheel = action.wheel;
        // Both wheel fields get the amount, and abs.wheel names the direction.
        abs.wheelUp = abs.wheelDown = QString::number(action.wheelAmount);
        abs.absolute = action.absolute;
        // Filled in for a relative action as well, with the values it holds; abs.absolute tells
        // the two cases apart.
        abs.x = QString::number(action.x);
        abs.y = QString::number(action.y);
        abs.screenWidth = QString::number(action.screenWidth);
        abs.screenHeight = QString::number(action.screenHeight);
        break;
    }
    case PinAction::Kind::Joystick:
        settings.pageIndex = KeyConfigPage::Joystick;
        settings.joystick.buttonIndex = action.button;
        settings.joystick.x = QString::number(action.axes[0]);
        settings.joystick.y = QString::number(action.axes[1]);
        settings.joystick.z = QString::number(action.axes[2]);
        break;
    case PinAction::Kind::Script:
        settings.pageIndex = KeyConfigPage::PcOperation;
        // The script's lines come from action.script. The name in scriptFile is not used here, so
        // the lines have to be in place before this call.
        settings.script = action.script;
        break;
    }
    return settings;
}

// Encodes the settings and derives the action from the result. Gives nullopt when the encoder
// reports a message or an error or has nothing to send, and for settings that the text form cannot
// express.
std::optional<PinAction> ActionOfSettings(const KeyConfigSettings& settings) {
    const KeyConfigOutcome outcome = EncodeKeyConfig(settings);
    if (!outcome.message.isEmpty() || outcome.error || !outcome.send)
        return std::nullopt;
    const auto& p = outcome.report.payload;
    // The report holds negative numbers in two's complement: 0xFB is 251 and reads as -5.
    auto signedByte = [](std::uint8_t byte) { return static_cast<int>(static_cast<std::int8_t>(byte)); };
    PinAction action;
    switch (settings.pageIndex) {
    case KeyConfigPage::Keyboard:
        // Byte 0 holds the modifiers and byte 2 the key, the same layout as the report built in
        // SettingsOfAction.
        if (outcome.newHid) {
            action.kind = PinAction::Kind::Key;
            action.modifiers = p[0];
            action.usage = p[2];
        } else {
            std::array<std::uint8_t, KeyConfigReport::PayloadSize> typed{};
            // Parsed only to learn how many bytes the text holds; the bytes that are kept come
            // from the payload.
            const int count = ParseHexBytes(TrimControl(settings.hid), typed.data(), KeyConfigReport::PayloadSize);
            // The text the window itself writes into edtHID for a key reads as that key again.
            const bool keyForm = count == KeyboardReportBytes && p[1] == 0 &&
                                 std::all_of(p.begin() + 3, p.begin() + KeyboardReportBytes, [](auto b) { return b == 0; }) &&
                                 settings.hid == HexBytes(p.data(), KeyboardReportBytes) && (p[0] != 0 || p[2] != 0);
            // 02 00 04 and five zeros, spelled as HexBytes writes them, become the key shift+a.
            // With a nonzero byte 1, a second key or another spelling, the text stays a keyboard
            // report with its bytes.
            action.kind = keyForm ? PinAction::Kind::Key : PinAction::Kind::KeyboardReport;
            action.modifiers = keyForm ? p[0] : 0;
            action.usage = keyForm ? p[2] : 0;
            if (!keyForm)
                action.bytes = QByteArray(reinterpret_cast<const char*>(p.data()), count);
        }
        return action;
    case KeyConfigPage::Multimedia: {
        const QString custom = TrimControl(settings.customConsumer);
        // An item counts as a named key only when no bytes were typed over it and the table knows
        // it; otherwise the report is kept as raw bytes.
        if (custom.isEmpty() && ConsumerKeyTable(settings.consumerIndex)) {
            action.kind = PinAction::Kind::Consumer;
            action.consumerIndex = settings.consumerIndex;
            return action;
        }
        std::array<std::uint8_t, MaxHidBytes> typed{};
        int count = custom.isEmpty() ? 1 : std::max(1, ParseHexBytes(custom, typed.data(), MaxHidBytes));
        // Two bytes are the least that "hid" accepts, so a shorter text is filled up from the
        // payload.
        count = std::max(count, 2);
        // Bytes of the chosen item that the typed ones left in place are part of the report.
        for (int i = count; i < MaxHidBytes; ++i) {
            // The count ends behind the last nonzero byte: with two typed bytes and a value in
            // byte 4, five bytes are kept.
            if (p[static_cast<std::size_t>(i)] != 0)
                count = i + 1;
        }
        action.kind = PinAction::Kind::Hid;
        action.bytes = QByteArray(reinterpret_cast<const char*>(p.data()), count);
        return action;
    }
    case KeyConfigPage::Mouse: {
        const MouseTabSettings& mouse = settings.mouse;
        // A chosen button takes precedence over any movement in the same settings. Numbers above 3
        // have no name in the text form and give nullopt.
        if (mouse.buttonIndex >= 1) {
            if (mouse.buttonIndex > 3)
                return std::nullopt;
            action.kind = PinAction::Kind::MouseButton;
            action.button = mouse.buttonIndex;
            return action;
        }
        action.move = mouse.move;
        action.kind = PinAction::Kind::MouseMove;
        // Left and up are negative in the report and the wheel is positive upwards, so the sign is
        // turned where needed to get a positive amount: left by 5 is -5 in byte 1 and gives 5.
        switch (mouse.move) {
        case MoveChoice::Left:
            action.amount = -signedByte(p[1]);
            break;
        case MoveChoice::Right:
            action.amount = signedByte(p[1]);
            break;
        case MoveChoice::Up:
            action.amount = -signedByte(p[2]);
            break;
        case MoveChoice::Down:
            action.amount = signedByte(p[2]);
            break;
        case MoveChoice::WheelUp:
            action.kind = PinAction::Kind::MouseWheel;
            action.amount = signedByte(p[3]);
            break;
        case MoveChoice::WheelDown:
            action.kind = PinAction::Kind::MouseWheel;
            action.amount = -signedByte(p[3]);
            break;
        default:
            return std::nullopt;
        }
        // Refuses what Amount would not read back: no movement, a sign that contradicts the
        // direction, or -128, which turns into 128.
        if (action.amount < 1 || action.amount > MaxMovement)
            return std::nullopt;
        return action;
    }
    case KeyConfigPage::AbsolutePointer: {
        const AbsPointerTabSettings& abs = settings.absPointer;
        // These are the positions of PointerButtonNames, with 0 for no button.
        if (abs.buttonIndex < 0 || abs.buttonIndex > 5)
            return std::nullopt;
        action.kind = PinAction::Kind::Pointer;
        action.button = abs.buttonIndex;
        // The wheel is read before the movement because it may accompany either a position or a
        // relative move.
        if (abs.wheel == MoveChoice::WheelUp || abs.wheel == MoveChoice::WheelDown) {
            action.wheel = abs.wheel;
            action.wheelAmount = abs.wheel == MoveChoice::WheelUp ? signedByte(p[2]) : -signedByte(p[2]);
            if (action.wheelAmount < 1 || action.wheelAmount > MaxMovement)
                return std::nullopt;
        }
        if (abs.absolute) {
            action.absolute = true;
            // The position and the screen size come from the fields, not from the payload.
            // Unreadable text becomes -1 or 0, which the check below refuses.
            action.x = TryStrToInt(TrimControl(abs.x)).value_or(-1);
            action.y = TryStrToInt(TrimControl(abs.y)).value_or(-1);
            action.screenWidth = TryStrToInt(TrimControl(abs.screenWidth)).value_or(0);
            action.screenHeight = TryStrToInt(TrimControl(abs.screenHeight)).value_or(0);
            if (action.x < 0 || action.y < 0 || action.screenWidth < 1 || action.screenHeight < 1)
                return std::nullopt;
            return action;
        }
        const int dx = signedByte(p[3]);
        const int dy = signedByte(p[4]);
        // Without movement the action keeps only its button and wheel, which is a valid result.
        if (dx != 0 || dy != 0) {
            // The text form holds one direction, and the horizontal one is asked first: -5 in byte
            // 3 gives Left with an amount of 5.
            action.move = dx < 0 ? MoveChoice::Left : dx > 0 ? MoveChoice::Right : dy < 0 ? MoveChoice::Up : MoveChoice::Down;
            action.amount = std::abs(dx != 0 ? dx : dy);
        }
        return action;
    }
    case KeyConfigPage::String:
        // The same check as in ParsePinAction, so a string accepted here can also be read from its
        // text.
        if (!StringProblem(settings.keyString).isEmpty())
            return std::nullopt;
        action.kind = PinAction::Kind::String;
        action.text = settings.keyString;
        return action;
    case KeyConfigPage::Joystick: {
        action.kind = PinAction::Kind::Joystick;
        // Byte 1 holds buttons 1 to 8 and byte 2 holds 9 to 16: a 2 in byte 2 makes the mask
        // 0x0200, which is bit 9 and so button 10.
        const std::uint16_t mask = static_cast<std::uint16_t>(p[1] | (p[2] << 8));
        for (int bit = 0; bit < JoystickButtons; ++bit) {
            // Matches only a mask with exactly one bit set; with none or several, no button is
            // assigned.
            if (mask == (1U << bit))
                action.button = bit + 1;
        }
        for (std::size_t i = 0; i < 3; ++i)
            action.axes[i] = signedByte(p[4 + i]);
        return action;
    }
    case KeyConfigPage::PcOperation:
        action.kind = PinAction::Kind::Script;
        // Only the lines are known here, so the action gets no file name.
        action.script = settings.script.toList();
        return action;
    default:
        return std::nullopt;
    }
}

} // namespace pinkeys
