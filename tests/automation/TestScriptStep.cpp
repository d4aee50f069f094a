// The pure rules of script lines and steps: formatting, splitting, delays, key words, key and click
// parameters.
#include "AutomationTests.h"

#include "automation/ScriptLine.h"
#include "automation/ScriptStep.h"
#include "platform/fake/FakeInputInjector.h"

#include <QTest>

using namespace pinkeys;

// Checks, without touching a real keyboard or mouse, how one script line becomes a step. Most
// tests are table driven: a data slot fills named columns, its twin fetches one row at a time and
// passes the line to DecideStep together with a character-to-key lookup. An empty result means
// that the run ends, while a step of kind Unknown is still a step. The smaller helpers for
// formatting, splitting, defaults, key codes and log texts are also called directly. Script and
// log texts are compared literally, blanks included, so rewording one breaks its row.
Q_DECLARE_METATYPE(ScriptStep::Kind)

namespace {

// A fixed US table stands in for the installed keyboard layout, so the expected codes are the same
// on every machine.
const CharacterKeyLookup UsLayout = [](char32_t c) { return FakeInputInjector::UsLayoutKey(c); };

} // namespace

// Qt Test calls the private slots in order of declaration and pairs each test with the slot of the
// same name plus _data. A renamed slot without its twin renamed loses its rows. Because the class
// sits in a .cpp file, the .moc include at the end is needed for Q_OBJECT to link.
class TestScriptStep : public QObject {
    Q_OBJECT
private slots:
    void formatsLines();
    void defaultParameters();
    void splitsFields_data();
    void splitsFields();
    void parsesDelays_data();
    void parsesDelays();
    void findsTheOperationByKeyWord_data();
    void findsTheOperationByKeyWord();
    void keyParameters_data();
    void keyParameters();
    void keyStepsKeepTheirCharacter_data();
    void keyStepsKeepTheirCharacter();
    void clickParameters_data();
    void clickParameters();
    void logTexts();
};

void TestScriptStep::formatsLines() {
    QCOMPARE(FormatScriptLine(QStringLiteral("按下键盘"), "[F5]", "200"),
             QStringLiteral("按下键盘 |[F5]|200"));
    // The blank before the first bar and both bars stay even when the fields are empty, so a
    // formatted line still splits into three fields.
    QCOMPARE(FormatScriptLine("abc", "", ""), QStringLiteral("abc ||"));
}

void TestScriptStep::defaultParameters() {
    // Entries follow the operation index. The loop reads one per operation, so raising
    // ScriptOpCount needs a new entry here, or the index runs past the list.
    const QStringList expected{QStringLiteral("c:\\Windows\\System32\\calc.exe"), "a", "100,100", "", ""};
    for (int i = 0; i < ScriptOpCount; ++i)
        QCOMPARE(DefaultParameter(i), expected[i]);
    // An index on either side of the range yields empty text. QCOMPARE treats null and empty
    // strings as equal, so this doesn't tell them apart.
    QCOMPARE(DefaultParameter(-1), QString());
    QCOMPARE(DefaultParameter(5), QString());
}

void TestScriptStep::splitsFields_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    // Splitting alone trims nothing: the first field keeps its blank. Trimming shows up only in
    // the results of DecideStep.
    QTest::newRow("three") << "a |b|c" << QStringList{"a ", "b", "c"};
    QTest::newRow("empty fields count") << "||" << QStringList{"", "", ""};
    QTest::newRow("no bar") << "abc" << QStringList{"abc"};
    QTest::newRow("empty line") << "" << QStringList{""};
    QTest::newRow("more than three") << "a|b|1|x|y" << QStringList{"a", "b", "1", "x", "y"};
}

void TestScriptStep::splitsFields() {
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(SplitFields(line), fields);
}

void TestScriptStep::parsesDelays_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("endsRun");
    QTest::addColumn<bool>("delayLine");
    QTest::addColumn<int>("ms");
    QTest::newRow("whole") << QStringLiteral("无操作 ||1000") << false << true << 1000;
    // A fraction above zero still counts as a delay line although it is cut to 0 ms; compare the
    // row for plain 0, which does not.
    QTest::newRow("fraction cut off") << QStringLiteral("无操作 ||0.5") << false << true << 0;
    QTest::newRow("fraction above one") << QStringLiteral("无操作 ||99.99") << false << true << 99;
    QTest::newRow("blanks and controls trimmed")
        << QStringLiteral("无操作 || \t250 \r") << false << true << 250;
    QTest::newRow("exponent") << QStringLiteral("无操作 ||1e3") << false << true << 1000;
    QTest::newRow("leading point") << QStringLiteral("无操作 ||.5") << false << true << 0;
    QTest::newRow("plus sign") << QStringLiteral("无操作 ||+7") << false << true << 7;
    QTest::newRow("zero") << QStringLiteral("无操作 ||0") << false << false << 0;
    QTest::newRow("negative") << QStringLiteral("运行程序 |notepad|-5") << false << false << 0;
    // Values too large for int are held at 2147483647 instead of wrapping. The next row goes past
    // the float range as well and ends at the same limit.
    QTest::newRow("beyond int") << QStringLiteral("无操作 ||1e12") << false << true << 2147483647;
    QTest::newRow("beyond single") << QStringLiteral("无操作 ||1e60") << false << true << 2147483647;
    // 16777217 is 2^24 + 1, which a float cannot hold, so it becomes 16777216. Parsing in double
    // precision would break this row.
    QTest::newRow("single precision") << QStringLiteral("无操作 ||16777217") << false << true << 16777216;
    QTest::newRow("fourth field ignored") << QStringLiteral("无操作 ||10|abc") << false << true << 10;
    // A missing third field means no delay and the run goes on, whereas a third field that is
    // present but empty ends it.
    QTest::newRow("two fields: no delay") << QStringLiteral("无操作 |x") << false << false << 0;
    // An unreadable delay ends the run even though the operation and its parameter are fine.
    QTest::newRow("not a number") << QStringLiteral("运行程序 |notepad|abc") << true << false << 0;
    QTest::newRow("empty") << QStringLiteral("无操作 ||") << true << false << 0;
    QTest::newRow("comma") << QStringLiteral("无操作 ||1,5") << true << false << 0;
    QTest::newRow("hex") << QStringLiteral("无操作 ||0x10") << true << false << 0;
    QTest::newRow("trailing text") << QStringLiteral("无操作 ||10ms") << true << false << 0;
    QTest::newRow("inf") << QStringLiteral("无操作 ||inf") << true << false << 0;
    QTest::newRow("lone sign") << QStringLiteral("无操作 ||-") << true << false << 0;
}

void TestScriptStep::parsesDelays() {
    QFETCH(QString, line);
    QFETCH(bool, endsRun);
    QFETCH(bool, delayLine);
    QFETCH(int, ms);
    const std::optional<ScriptStep> step = DecideStep(line, UsLayout);
    // Rows that end the run stop mattering here: their delayLine and ms columns are never
    // compared.
    QCOMPARE(!step.has_value(), endsRun);
    if (step) {
        // The sign is tested on the uncut value, so 0.5 passes as a delay while delayMs() gives 0.
        QCOMPARE(step->delay > 0, delayLine);
        QCOMPARE(step->delayMs(), ms);
    }
}

void TestScriptStep::findsTheOperationByKeyWord_data() {
    using Kind = ScriptStep::Kind;
    QTest::addColumn<QString>("line");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("parameter");
    QTest::newRow("run program") << QStringLiteral("运行程序 | notepad a.txt |0") << Kind::RunProgram
                                 << "notepad a.txt";
    QTest::newRow("open item by part of its caption")
        << QStringLiteral("打开文件/网址 |https://example.com/|100") << Kind::OpenItem
        << "https://example.com/";
    QTest::newRow("open without the rest")
        << QStringLiteral("打开文件 |a.txt|0") << Kind::OpenItem << "a.txt";
    QTest::newRow("no operation") << QStringLiteral("无操作 ||0") << Kind::NoOp << "";
    QTest::newRow("key word inside a longer text") << QStringLiteral("请无操作吧 ||0") << Kind::NoOp << "";
    // The order of the key words decides, not their position in the text: the no-operation word
    // stands first here, yet run program wins.
    QTest::newRow("earlier key word wins")
        << QStringLiteral("无操作运行程序 |x|0") << Kind::RunProgram << "x";
    // The parameter column is empty for key and click steps, since their result goes into keyCode
    // or point instead.
    QTest::newRow("key before click") << QStringLiteral("鼠标点击坐标按下键盘 |a|0") << Kind::PressKey << "";
    QTest::newRow("English run program")
        << "Run program | notepad a.txt |0" << Kind::RunProgram << "notepad a.txt";
    QTest::newRow("English open item")
        << "Open file/URL |https://example.com/|100" << Kind::OpenItem << "https://example.com/";
    QTest::newRow("English key") << "Press key |a|0" << Kind::PressKey << "";
    QTest::newRow("English click") << "Click at |1,2|0" << Kind::ClickAt << "";
    QTest::newRow("English no operation") << "No operation ||0" << Kind::NoOp << "";
    // Chinese key words are all tried before the English ones, so even the late no-operation word
    // beats "Run program" at the start.
    QTest::newRow("Chinese key word before English")
        << QStringLiteral("Run program 无操作 |x|0") << Kind::NoOp << "";
    QTest::newRow("unknown") << "foo |x|200" << Kind::Unknown << "";
    // The field count matters before the key word: a valid operation with only two fields is
    // Unknown.
    QTest::newRow("fewer than three fields") << QStringLiteral("运行程序 |notepad") << Kind::Unknown << "";
    QTest::newRow("empty line") << "" << Kind::Unknown << "";
    QTest::newRow("caption alone is no key word") << QStringLiteral("网址 |x|0") << Kind::Unknown << "";
}

void TestScriptStep::findsTheOperationByKeyWord() {
    QFETCH(QString, line);
    QFETCH(ScriptStep::Kind, kind);
    QFETCH(QString, parameter);
    const std::optional<ScriptStep> step = DecideStep(line, UsLayout);
    QVERIFY(step);
    QCOMPARE(step->kind, kind);
    QCOMPARE(step->parameter, parameter);
}

void TestScriptStep::keyParameters_data() {
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<int>("code");
    QTest::newRow("[F10]") << "[F10]" << 0x79;
    QTest::newRow("[f1] upper-cased") << "[f1]" << 0x70;
    // "[F12]" also contains "F1", so a search that met F1 first would answer 0x70.
    QTest::newRow("[F12] before F1") << "[F12]" << 0x7B;
    QTest::newRow("[ENTER]") << "[ENTER]" << 0x0D;
    QTest::newRow("[Enter] as logged") << "[Enter]" << 0x0D;
    // This name and [PgDown] give the arrow codes 0x26 and 0x28; the page-up code 0x21 is reached
    // through [PRIOR].
    QTest::newRow("[PgUp] is the up arrow") << "[PgUp]" << 0x26;
    QTest::newRow("[PgDown] is the down arrow") << "[PgDown]" << 0x28;
    QTest::newRow("[Backspace] is the space bar") << "[Backspace]" << 0x20;
    QTest::newRow("[PRIOR]") << "[PRIOR]" << 0x21;
    QTest::newRow("[CTRL]") << "[CTRL]" << 0xA2;
    QTest::newRow("[Alt]") << "[Alt]" << 0xA4;
    QTest::newRow("[NumLock]") << "[NumLock]" << 0x90;
    QTest::newRow("[WIN] names nothing") << "[WIN]" << 0;
    QTest::newRow("[↑] names nothing") << QStringLiteral("[↑]") << 0;
    QTest::newRow("brackets in either order") << "]esc[" << 0x1B;
    // A name needs both brackets. A single one is looked up as an ordinary character, here the US
    // key 0xDB.
    QTest::newRow("lone bracket is a character") << "[" << 0xDB;
    QTest::newRow("abc types a") << "abc" << 0x41;
    // The low byte is the key and 0x100 marks Shift, so 0x141 is Shift plus 0x41.
    QTest::newRow("A with Shift") << "A" << 0x141;
    QTest::newRow("! with Shift") << "!" << 0x131;
    QTest::newRow("digit") << "7" << 0x37;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("no key types it") << QStringLiteral("右键") << 0;
}

void TestScriptStep::keyParameters() {
    QFETCH(QString, parameter);
    QFETCH(int, code);
    // The direct call pins the code itself; the whole line below must give the same one, which
    // shows that blanks are trimmed first. A code of 0 still yields a PressKey step.
    QCOMPARE(KeyStepCode(parameter, UsLayout), code);
    // Through a whole line, with blanks around the parameter.
    const std::optional<ScriptStep> step =
        DecideStep(QStringLiteral("按下键盘 | %1 |0").arg(parameter), UsLayout);
    QVERIFY(step);
    QCOMPARE(step->kind, ScriptStep::Kind::PressKey);
    QCOMPARE(step->keyCode, code);
}

void TestScriptStep::keyStepsKeepTheirCharacter_data() {
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<int>("code");
    QTest::addColumn<uint>("character");
    // 0x651 is key 0x51 plus 0x200 for Ctrl and 0x400 for Alt. Shift adds 0x100, which makes the
    // 0x7BD of the next row from key 0xBD.
    QTest::newRow("AltGr is Ctrl and Alt") << "@" << 0x651 << uint('@');
    QTest::newRow("Shift and AltGr") << QStringLiteral("¿") << 0x7BD << uint(0xBF);
    QTest::newRow("a free key") << QStringLiteral("é") << 0xE7 << uint(0xE9);
    QTest::newRow("first of several") << "@x" << 0x651 << uint('@');
    // QString stores this character as two UTF-16 units. The lookup answers 0xE7 for either half
    // too, so only the character column proves that they were joined.
    QTest::newRow("outside the basic plane") << QStringLiteral("😀") << 0xE7 << uint(0x1F600);
    QTest::newRow("a named key has none") << "[F10]" << 0x79 << 0u;
    QTest::newRow("no key types it") << "x" << 0 << 0u;
}

void TestScriptStep::keyStepsKeepTheirCharacter() {
    QFETCH(QString, parameter);
    QFETCH(int, code);
    QFETCH(uint, character);
    // A German layout's answers, and a free key for anything outside it.
    const CharacterKeyLookup german = [](char32_t c) -> int {
        // The -1 for 'x' means that no key types it; the step turns that into code 0 and character
        // 0.
        switch (c) {
        case U'@':
            return 0x651;
        case U'|':
            return 0x6E2;
        case U'\u00BF':
            return 0x7BD;
        case U'x':
            return -1;
        default:
            return 0xE7;
        }
    };
    const std::optional<ScriptStep> step =
        DecideStep(QStringLiteral("按下键盘 |%1|0").arg(parameter), german);
    QVERIFY(step);
    QCOMPARE(step->keyCode, code);
    QCOMPARE(uint(step->character), character);
}

void TestScriptStep::clickParameters_data() {
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<bool>("clicks");
    QTest::addColumn<QPoint>("point");
    QTest::newRow("picker's form") << "333,290" << true << QPoint(333, 290);
    QTest::newRow("blanks around") << " 100 , 200 " << true << QPoint(100, 200);
    QTest::newRow("signs") << "-5,+7" << true << QPoint(-5, 7);
    // Each number is read up to the first character that doesn't fit: "12px" gives 12 and "34.9"
    // gives 34, without rounding.
    QTest::newRow("digits up to other text") << "12px,34.9" << true << QPoint(12, 34);
    QTest::newRow("no digits give 0") << "x,y" << true << QPoint(0, 0);
    QTest::newRow("first comma counts") << "1,2,3" << true << QPoint(1, 2);
    // Each coordinate is held at its int limit. The lowest int is written as a subtraction because
    // 2147483648 does not fit an int literal.
    QTest::newRow("beyond int") << "99999999999,-99999999999" << true << QPoint(2147483647, -2147483647 - 1);
    QTest::newRow("no comma") << "333" << false << QPoint();
    QTest::newRow("empty") << "" << false << QPoint();
}

void TestScriptStep::clickParameters() {
    QFETCH(QString, parameter);
    QFETCH(bool, clicks);
    QFETCH(QPoint, point);
    const std::optional<ScriptStep> step =
        DecideStep(QStringLiteral("鼠标点击坐标 |%1|1").arg(parameter), UsLayout);
    QVERIFY(step);
    QCOMPARE(step->kind, ScriptStep::Kind::ClickAt);
    // Without a comma the step is still ClickAt but carries no point, so the point must be checked
    // before it is read.
    QCOMPARE(step->point.has_value(), clicks);
    if (clicks)
        QCOMPARE(*step->point, point);
}

void TestScriptStep::logTexts() {
    QCOMPARE(StartLogLine(5), QStringLiteral("开始运行：共5 条指令"));
    // The code is padded to four hex digits and keeps its modifier bits, and the text ends in a
    // blank.
    QCOMPARE(KeyLogLine(0x41), QStringLiteral("键盘vk:0041H "));
    QCOMPARE(KeyLogLine(0x141), QStringLiteral("键盘vk:0141H "));
    QCOMPARE(KeyLogLine(0x651), QStringLiteral("键盘vk:0651H "));
    // Hex letters are logged in lower case: 0x0D appears as 000d.
    QCOMPARE(KeyLogLine(0x0D), QStringLiteral("键盘vk:000dH "));
    QCOMPARE(ClickLogLine(QPoint(333, 290)), QStringLiteral("333,290"));
    QCOMPARE(DelayLogLine(100), QStringLiteral("延时100毫秒"));
    QCOMPARE(UnknownStepLogLine("foo |x|200"), QStringLiteral("无法解析指令：foo |x|200"));
    QCOMPARE(EmergencyStopLogLine(1), QStringLiteral("紧急停止：已停止1个脚本运行"));
    QCOMPARE(StartLogLine(1), QStringLiteral("开始运行：共1 条指令"));
}

namespace pinkeys {
// The caller supplies the program's entry point and gets the number of failed tests from qExec, 0
// when all pass.
int RunScriptStepTests(int argc, char** argv) {
    TestScriptStep test;
    return QTest::qExec(&test, argc, argv);
}
} // namespace pinkeys

#include "TestScriptStep.moc"
