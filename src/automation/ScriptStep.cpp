/*
 * Turns one line of script text into a ScriptStep and words the log lines of a run. DecideStep()
 * splits the line, checks the delay, maps the operation to a kind and then fills in only what that
 * kind uses. A delay that is not a number is the one case that yields no step; an unknown
 * operation or unusable parameter still gives one, with the gap left for the caller to see. The
 * translation from character to key code is supplied by the caller as a lookup.
 */
#include "automation/ScriptStep.h"

#include "automation/ScriptLine.h"
#include "core/TextUtil.h"

#include <QDir>
#include <QRegularExpression>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace pinkeys {
namespace {

// Gives the free functions below a tr() with a context of their own.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(ScriptStep)
};

} // namespace

// The order matters: KeyStepCode() takes the first name contained in the text, so F12, F11 and F10
// must precede F1. Otherwise "[F12]" would match F1 and give 0x70 instead of 0x7B.
const std::array<ScriptKeyName, 27> ScriptKeyNames = {{
    {"F12", 0x7B},     {"F11", 0x7A},   {"F10", 0x79},   {"F9", 0x78},    {"F8", 0x77},   {"F7", 0x76},
    {"F6", 0x75},      {"F5", 0x74},    {"F4", 0x73},    {"F3", 0x72},    {"F2", 0x71},   {"F1", 0x70},
    {"ENTER", 0x0D},   {"SPACE", 0x20}, {"TAB", 0x09},   {"HOME", 0x24},  {"END", 0x23},  {"UP", 0x26},
    {"DOWN", 0x28},    {"LEFT", 0x25},  {"RIGHT", 0x27}, {"PRIOR", 0x21}, {"NEXT", 0x22}, {"ESC", 0x1B},
    {"NUMLOCK", 0x90}, {"CTRL", 0xA2},  {"ALT", 0xA4},
}};

namespace {

// Leading white space, an optional sign, then decimal digits up to the first other character; no digits
// give 0. Values beyond the int range stop at its ends.
int LeadingInteger(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Capped at each digit, so no length of input overflows. The cap is 2147483648, one above
        // the largest int, so that a negated value can still reach the smallest int; a positive
        // one is lowered by one further down.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            value = qint64(std::numeric_limits<int>::max()) + 1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        value = std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

QString UpperAsciiLetters(QString text) {
    for (QChar& c : text) {
        // Only a to z change, so the result does not depend on the locale.
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return text;
}

ScriptStep::Kind KindOf(const QString& operation) {
    using Kind = ScriptStep::Kind;
    const std::optional<ScriptOp> op = ScriptOpOf(operation);
    if (!op)
        return Kind::Unknown;
    switch (*op) {
    case ScriptOp::RunProgram:
        return Kind::RunProgram;
    case ScriptOp::PressKey:
        return Kind::PressKey;
    case ScriptOp::ClickAt:
        return Kind::ClickAt;
    case ScriptOp::OpenItem:
        return Kind::OpenItem;
    case ScriptOp::NoOp:
        return Kind::NoOp;
    }
    return Kind::Unknown;
}

} // namespace

int ScriptStep::delayMs() const {
    // Cut toward zero; a delay beyond the int range waits as long as an int allows.
    if (!(delay > 0))
        return 0;
    // As a float the largest int rounds up to 2147483648, so every value that gets past this test
    // fits the cast: 1.9 gives 1.
    if (delay >= float(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(delay);
}

std::optional<float> ParseDelay(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    // The whole text must be a number, because strtod alone would read "5ms" as 5. "5.", ".5" and
    // "1e3" pass; an empty text and "0x10" do not.
    if (!number.match(text).hasMatch())
        return std::nullopt;
    // Beyond the range of a single the value stays at its largest; below it, it becomes 0.
    const double value = std::strtod(text.toLatin1().constData(), nullptr);
    const double largest = std::numeric_limits<float>::max();
    // Clamped while still a double, since converting a value outside the float range is undefined.
    // "1e999" is read as infinity and becomes the largest float, "-1e999" its negative.
    return static_cast<float>(std::isfinite(value) ? std::clamp(value, -largest, largest)
                                                   : (value > 0 ? largest : -largest));
}

char32_t KeyStepCharacter(const QString& parameter) {
    // With both brackets present the text names a key, so there is no character to type.
    if ((parameter.contains(u'[') && parameter.contains(u']')) || parameter.isEmpty())
        return 0;
    // Only the first character counts: "abc" gives "a". A surrogate pair is joined, so a character
    // beyond 16 bits is not cut in half.
    return parameter[0].isHighSurrogate() && parameter.size() > 1
               ? QChar::surrogateToUcs4(parameter[0], parameter[1])
               : parameter[0].unicode();
}

int KeyStepCode(const QString& parameter, const CharacterKeyLookup& lookup) {
    // The brackets only select the lookup by name; the name is searched for in the whole text, in
    // either case. "[f5]" gives 0x74, and brackets without a known name give 0.
    if (parameter.contains(u'[') && parameter.contains(u']')) {
        const QString upper = UpperAsciiLetters(parameter);
        for (const ScriptKeyName& key : ScriptKeyNames) {
            if (upper.contains(QLatin1String(key.name)))
                return key.code;
        }
        return 0;
    }
    const char32_t first = KeyStepCharacter(parameter);
    if (first == 0 || !lookup)
        return 0;
    const int code = lookup(first);
    // Negative results are folded into 0, the single value for "no key" that DecideStep() tests.
    return code < 0 ? 0 : code;
}

std::optional<QPoint> ParseClickParameter(const QString& parameter) {
    const qsizetype comma = parameter.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    // Splits at the first comma only, and text that is not a number counts as 0: "100,200" gives
    // (100, 200), "x,5" gives (0, 5) and "1,2,3" gives (1, 2).
    return QPoint(LeadingInteger(parameter.left(comma)), LeadingInteger(parameter.mid(comma + 1)));
}

std::optional<ScriptStep> DecideStep(const QString& line, const CharacterKeyLookup& lookup) {
    const QStringList fields = SplitFields(line);
    ScriptStep step;
    QString operation;
    QString parameter;
    // Fields after the third are ignored. A line with fewer than three skips the delay check, so
    // it always yields a step.
    if (fields.size() >= 3) {
        operation = TrimControl(fields[0]);
        parameter = TrimControl(fields[1]);
        const std::optional<float> delay = ParseDelay(TrimControl(fields[2]));
        // Decided before the operation is looked at, so a bad delay rejects the line whatever its
        // operation.
        if (!delay)
            return std::nullopt;
        step.delay = *delay;
    }
    step.kind = KindOf(operation);
    switch (step.kind) {
    case ScriptStep::Kind::RunProgram:
    case ScriptStep::Kind::OpenItem:
        step.parameter = parameter;
        break;
    case ScriptStep::Kind::PressKey:
        step.keyCode = KeyStepCode(parameter, lookup);
        // The character is kept only when a key was found, so a step without a key code carries no
        // character from here.
        if (step.keyCode != 0)
            step.character = KeyStepCharacter(parameter);
        break;
    case ScriptStep::Kind::ClickAt:
        step.point = ParseClickParameter(parameter);
        break;
    case ScriptStep::Kind::NoOp:
    case ScriptStep::Kind::Unknown:
        break;
    }
    return step;
}

OpenItemTarget OpenTargetOf(const QString& parameter, const QString& appDir) {
    // Asks for at least two characters before the colon, so a drive path such as "C:\x" is not
    // taken for an address with a scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (parameter.isEmpty())
        return {};
    if (scheme.match(parameter).hasMatch())
        return {true, parameter};
    if (parameter.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return {true, QStringLiteral("http://") + parameter};
    // Relative paths start at appDir, and cleanPath() resolves the dots: "a/../b.txt" becomes
    // b.txt directly in appDir.
    const QString path = QDir::isAbsolutePath(parameter) ? parameter : QDir(appDir).filePath(parameter);
    return {false, QDir::cleanPath(path)};
}

QString StartLogLine(int lineCount) {
    // %n is replaced by the count, which also lets a translation pick its plural form.
    return Text::tr("开始运行：共%n 条指令", nullptr, lineCount);
}

QString KeyLogLine(int code) {
    // Four hexadecimal digits padded with zeros: code 0x0D is shown as 000dH.
    return Text::tr("键盘vk:%1H ").arg(code, 4, 16, QLatin1Char('0'));
}

QString ClickLogLine(QPoint point) {
    return QStringLiteral("%1,%2").arg(point.x()).arg(point.y());
}

QString DelayLogLine(int ms) {
    return Text::tr("延时%1毫秒").arg(ms);
}

QString UnknownStepLogLine(const QString& line) {
    // The line is appended, not passed through arg(), so percent signs in it stay as they are.
    return Text::tr("无法解析指令：") + line;
}

QString OpenItemMissingLogLine(const QString& path) {
    return Text::tr("找不到要打开的文件或文件夹：") + path;
}

QString BadDelayLogLine(int lineNumber, const QString& line) {
    // Both texts go into one arg() call, which fills the places in a single pass; with chained
    // calls, a "%1" inside the script line could be replaced.
    return Text::tr("第%1行的延时不是数字，运行停止：%2").arg(QString::number(lineNumber), line);
}

QString EndLogLine() {
    return Text::tr("运行结束");
}

QString EmergencyStopLogLine(int stoppedRuns) {
    return Text::tr("紧急停止：已停止%n个脚本运行", nullptr, stoppedRuns);
}

} // namespace pinkeys
