/*
 * Checks the words for pin actions in both directions: text is parsed, printed in canonical form,
 * encoded to a report, and read back from the settings that the window's controls hold. The _data
 * slots supply rows of input and expected result, and Qt runs the slot of the same name once for
 * each row. SettingsOfAction and ActionOfSettings are meant to undo each other, so actions()
 * starts from words and windowSnapshots() starts from settings, and both end at the bytes of
 * EncodeKeyConfig. RunPinActionTests is the entry for the test program.
 */
#include "ProfileTests.h"

#include "keyconfig/KeyConfigEncoder.h"
#include "profile/KeyboardKeyNames.h"
#include "profile/PinAction.h"

#include <QTest>

using namespace pinkeys;

// Lets a KeyConfigSettings value travel through QTest::addColumn and QFETCH, which store their
// values in the Qt meta-type system; windowSnapshots() needs it.
Q_DECLARE_METATYPE(pinkeys::KeyConfigSettings)

namespace {

// The first count bytes of the report as spaced upper-case hex, the form in which the rows are
// written. count must not exceed the image, as it is not checked here.
QByteArray Head(const KeyConfigReport& report, qsizetype count) {
    const KeyConfigReport::Image image = report.image();
    return QByteArray(reinterpret_cast<const char*>(image.data()), count).toHex(' ').toUpper();
}

const QStringList Script{QStringLiteral("按下键盘 |x|0"), QStringLiteral("鼠标点击坐标 |10,20|0.5")};

// The word "script" carries no lines of its own, so the sample lines are added before the action
// is encoded. value() throws when the text does not parse, so actions() verifies the parse before
// it calls this.
PinAction Parsed(const QString& text) {
    PinAction action = ParsePinAction(text).action.value();
    if (action.kind == PinAction::Kind::Script)
        action.script = Script;
    return action;
}

} // namespace

class TestPinAction : public QObject {
    Q_OBJECT
private slots:
    void actions_data();
    void actions();
    void triggerKeptByKeysOnly();
    void scriptFileNamesReadBack_data();
    void scriptFileNamesReadBack();
    void badActions_data();
    void badActions();
    void windowSnapshots_data();
    void windowSnapshots();
    void scriptLines_data();
    void scriptLines();
    void keyNames();
};

// Text as given, its canonical form, and the head of the report it programs on pin 3 (level).
void TestPinAction::actions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical");
    QTest::addColumn<QByteArray>("report");
    // In these bytes 03 at the second place is the pin. The modifiers add up as bits, ctrl 1 and
    // shift 2 giving 03, with alt 4 and win 8 in later rows; 3E is the HID usage of F5.
    QTest::newRow("key with modifiers") << "key ctrl+shift+f5" << "key ctrl+shift+f5"
                                        << QByteArray("10 03 00 08 03 00 3E 00 00 00 00 00");
    // Rows may list fewer bytes than others: only as many bytes as the row holds are compared.
    QTest::newRow("letter case") << "KEY Ctrl+A" << "key ctrl+a" << QByteArray("10 03 00 08 01 00 04 00");
    QTest::newRow("modifier alone") << "key shift" << "key shift" << QByteArray("10 03 00 08 02 00 00 00");
    QTest::newRow("special key") << "key return" << "key enter" << QByteArray("10 03 00 08 00 00 28 00");
    QTest::newRow("function key above F12") << "key f13" << "key f13" << QByteArray("10 03 00 08 00 00 68 00");
    QTest::newRow("key no control offers") << "key alt+capslock" << "key alt+capslock"
                                           << QByteArray("10 03 00 08 04 00 39 00 00 00 00 00");
    QTest::newRow("key in hex") << "key 0x87" << "key 0x87" << QByteArray("10 03 00 08 00 00 87 00");
    QTest::newRow("punctuation key") << "key win+minus" << "key win+minus" << QByteArray("10 03 00 08 08 00 2D 00");
    QTest::newRow("keyboard report") << "keyboard-report 02 00 04 00 00 00 00 05"
                                     << "keyboard-report 02 00 04 00 00 00 00 05"
                                     << QByteArray("10 03 00 08 02 00 04 00 00 00 00 05");
    QTest::newRow("consumer") << "consumer volume-up" << "consumer volume-up"
                              << QByteArray("10 03 08 08 02 E9 00 00 00");
    QTest::newRow("system power") << "consumer sleep" << "consumer sleep" << QByteArray("10 03 08 08 03 02 00 00");
    QTest::newRow("device report in hex") << "hid 04 05" << "hid 04 05" << QByteArray("10 03 08 08 04 05 00 00 00");
    QTest::newRow("consumer usage in hex") << "hid 02 cd 00" << "hid 02 CD 00"
                                           << QByteArray("10 03 08 08 02 CD 00 00");
    // The fourth byte counts the keys, here 04: the usages 04 05 06 for a, b, c and 28 for Enter.
    QTest::newRow("string with Enter") << R"(string "abc\n")" << R"(string "abc\n")"
                                       << QByteArray("10 03 04 04 04 05 06 28 00");
    QTest::newRow("string with a usage in hex") << R"(string "\x3Dab")" << R"(string "\x3Dab")"
                                                << QByteArray("10 03 04 03 3D 04 05 00");
    // A shifted character sets the top bit of its usage: the quote is shift with usage 34, so 34 +
    // 80 = B4. The blank is 2C, and five keys give the count 05.
    QTest::newRow("string with quotes") << R"(string "a \"b\"")" << R"(string "a \"b\"")"
                                        << QByteArray("10 03 04 05 04 2C B4 05 B4 00");
    QTest::newRow("mouse button") << "mouse right" << "mouse right" << QByteArray("10 03 02 04 0A 00 00 00");
    // Movement is a signed byte, left and down being negative: 10 to the left is F6 (-10), and in
    // the next row 3 wheel steps down are FD (-3).
    QTest::newRow("mouse move") << "mouse move left 10" << "mouse move left 10"
                                << QByteArray("10 03 02 04 18 F6 00 00");
    QTest::newRow("mouse wheel") << "mouse wheel down 3" << "mouse wheel down 3"
                                 << QByteArray("10 03 02 04 08 00 00 FD");
    // Positions are scaled to the screen and stored low byte first. 960 of 1920 and 540 of 1080
    // are both the middle, so both axes read FF 07, which is 0x07FF or 2047.
    QTest::newRow("absolute position") << "abs 960,540 --screen 1920x1080" << "abs 960,540 --screen 1920x1080"
                                       << QByteArray("10 03 02 08 06 00 00 FF 07 FF 07");
    // The button (01) and the wheel (02) stand before the two coordinates, which are both zero
    // here.
    QTest::newRow("position, button, wheel") << "abs 0,0 --screen 800x600 button left wheel up 2"
                                             << "abs 0,0 --screen 800x600 button left wheel up 2"
                                             << QByteArray("10 03 02 08 06 01 02 00 00 00 00");
    QTest::newRow("relative pointer") << "abs move left 10 button x2" << "abs move left 10 button x2"
                                      << QByteArray("10 03 02 08 05 20 00 F6 00");
    // Buttons are a 16-bit mask, low byte first: button 9 is bit 8, so 0x0100 is written as 00 01.
    // x 10 is 0A and y -1 is FF.
    QTest::newRow("joystick") << "joystick button 9 x 10 y -1" << "joystick button 9 x 10 y -1"
                              << QByteArray("10 03 08 08 04 00 01 00 0A FF 00 00 00");
    QTest::newRow("script") << "script" << "script" << QByteArray("10 03 05 08 00 00 40 00");
}

void TestPinAction::actions() {
    QFETCH(QString, text);
    QFETCH(QString, canonical);
    QFETCH(QByteArray, report);
    const ActionParse parse = ParsePinAction(text);
    QVERIFY2(parse.action, qPrintable(parse.error));
    QCOMPARE(FormatPinAction(*parse.action), canonical);
    // The canonical form must mean the same as the text it came from, otherwise printing an action
    // and reading it again would change it.
    QCOMPARE(ParsePinAction(canonical).action, parse.action);

    const PinAction action = Parsed(text);
    // Both arguments count from zero: pin index 2 is pin 3, and trigger index 0 is level.
    const KeyConfigOutcome outcome = EncodeKeyConfig(SettingsOfAction(action, 2, 0));
    QVERIFY(outcome.send);
    QVERIFY(!outcome.error);
    // A row of N bytes is 3N - 1 characters long, two digits each with a blank between, so (size +
    // 1) / 3 gives N: 23 characters are 8 bytes.
    QCOMPARE(Head(outcome.report, (report.size() + 1) / 3), report);
    // The window's reading of the same settings gives the action back: the record of a pin programmed
    // from the window and from a profile say the same.
    QCOMPARE(ActionOfSettings(SettingsOfAction(action, 2, 0)), std::optional<PinAction>(action));
}

void TestPinAction::scriptFileNamesReadBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("canonical");
    // A plain name prints bare, while a name with a blank needs its quotes, since otherwise it
    // would split into two words.
    QTest::newRow("plain") << "script pedal.txt" << "pedal.txt" << "script pedal.txt";
    QTest::newRow("blanks") << R"(script "my pedal.txt")" << "my pedal.txt" << R"(script "my pedal.txt")";
    // A name with a quote in it that ends in a backslash reads back as written.
    QTest::newRow("quote, then a backslash at the end") << R"(script 'a"b\)" << R"('a"b\)" << R"(script "'a\"b\")";
}

// A script file's name prints so that it reads back the same.
void TestPinAction::scriptFileNamesReadBack() {
    QFETCH(QString, text);
    QFETCH(QString, file);
    QFETCH(QString, canonical);
    const ActionParse parse = ParsePinAction(text);
    QVERIFY2(parse.action, qPrintable(parse.error));
    QCOMPARE(parse.action->scriptFile, file);
    QCOMPARE(FormatPinAction(*parse.action), canonical);
    QCOMPARE(ParsePinAction(canonical).action, parse.action);
}

// The trigger goes into the high bits of entryKind for a key, giving E0 for both edges and 60 for
// falling. A consumer action encoded with index 2, both edges, still has the bare kind 08, so its
// trigger is dropped.
void TestPinAction::triggerKeptByKeysOnly() {
    QCOMPARE(int(EncodeKeyConfig(SettingsOfAction(Parsed("key a"), 0, *TriggerIndexOfName("both"))).report.entryKind), 0xE0);
    QCOMPARE(int(EncodeKeyConfig(SettingsOfAction(Parsed("key a"), 0, *TriggerIndexOfName("falling"))).report.entryKind), 0x60);
    QCOMPARE(int(EncodeKeyConfig(SettingsOfAction(Parsed("consumer mute"), 0, 2)).report.entryKind), 0x08);
    // Names are matched without regard to case and "both-edges" is another spelling of "both". An
    // unknown name gives an empty optional, so the dereferences above are valid only for names
    // that are known to exist.
    QCOMPARE(TriggerName(*TriggerIndexOfName("Both-Edges")), QStringLiteral("both"));
    QVERIFY(!TriggerIndexOfName("rising"));
}

// The messages are compared word for word, including the lists of accepted names, so a new key
// name, action or wording has to be carried over here.
void TestPinAction::badActions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown key") << "key ctrl+f25" << R"(unknown key name "f25" (pinkeys keys lists them))";
    QTest::newRow("empty part") << "key ctrl+" << R"("ctrl+" has an empty part between "+")";
    QTest::newRow("unknown modifier") << "key hyper+a" << R"(unknown modifier "hyper" (ctrl, shift, alt, win))";
    QTest::newRow("two keys") << "key a b" << "key takes one combination such as ctrl+shift+f5";
    QTest::newRow("unknown consumer key") << "consumer louder" << R"(unknown consumer key "louder" (mute, volume-down, volume-up, next-track, previous-track, stop, play-pause, fast-forward, rewind, sleep, power-off, home, menu, back, calculator))";
    QTest::newRow("unclosed quote") << R"(string "abc)" << R"(the quoted text has no closing ")";
    QTest::newRow("character without a key") << R"(string "a~")" << R"(no key types "~")";
    QTest::newRow("bad hex escape") << R"(string "\xZZ")" << R"("\x" needs two hex digits (\x3D is F4))";
    // A general number conversion may accept a sign and read "+1" as 1, so this row and the next
    // make sure that hex is taken from digits alone.
    QTest::newRow("hex escape with a sign") << R"(string "\x+1")" << R"("\x" needs two hex digits (\x3D is F4))";
    QTest::newRow("key usage with a sign") << "key 0x-5" << R"("0x-5" is not a key usage from 0x01 to 0xFF)";
    QTest::newRow("empty string") << R"(string "")" << "the string is empty";
    // The letters a to s make 19 keys, one more than the limit of 18.
    QTest::newRow("string too long") << R"(string "abcdefghijklmnopqrs")" << "19 keys are too many: a string types at most 18";
    // Words refuse a distance that does not fit a signed byte, whereas the window reduces it: see
    // the row "movement reduced", where 200 becomes 72.
    QTest::newRow("movement too large") << "mouse move up 200" << R"("200" is not a number from 1 to 127)";
    QTest::newRow("unknown button") << "mouse side" << R"(unknown mouse button "side" (left, middle, right))";
    QTest::newRow("wheel sideways") << "mouse wheel left 1" << R"(unknown direction "left")";
    QTest::newRow("position without screen") << "abs 960,540" << "a screen position needs the screen size: --screen WIDTHxHEIGHT";
    // This looks like a hex number but is read as width 0 and height 5, and a screen without width
    // is refused.
    QTest::newRow("screen of no size") << "abs 1,1 --screen 0x5" << R"("0x5" is not a screen size WIDTHxHEIGHT)";
    QTest::newRow("joystick button 17") << "joystick button 17" << R"("17" is not a number from 1 to 16)";
    QTest::newRow("hex without pairs") << "hid 4 5" << R"("4" is not a byte in hex (two digits such as 0A))";
    QTest::newRow("hid too short") << "hid 04" << "hid takes 2 to 8 bytes in hex";
    QTest::newRow("keyboard report too short") << "keyboard-report 00 00 04" << "keyboard-report takes 8 to 60 bytes in hex";
    QTest::newRow("unknown action") << "jump high" << R"(unknown action "jump" (key, keyboard-report, consumer, hid, string, mouse, abs, joystick, script))";
    QTest::newRow("nothing") << "  " << "no action";
}

void TestPinAction::badActions() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    const ActionParse parse = ParsePinAction(text);
    QVERIFY(!parse.action);
    QCOMPARE(parse.error, error);
}

// What the window's controls hold when Button1 is clicked, and the action the record keeps for it.
void TestPinAction::windowSnapshots_data() {
    QTest::addColumn<KeyConfigSettings>("settings");
    QTest::addColumn<QString>("action");
    // Each row starts from default settings and changes only what it names, so values that appear
    // in an expected action without being set, such as the starting string, are the defaults.
    auto with = [](auto change) {
        KeyConfigSettings settings;
        change(settings);
        return settings;
    };
    // A capital letter is read as the key with shift, although the shift control itself is off.
    QTest::newRow("capital letter") << with([](auto& s) { s.input = "A"; }) << "key shift+a";
    QTest::newRow("special key with ctrl") << with([](auto& s) { s.ctrl = true, s.specialKeyIndex = 9; }) << "key ctrl+power";
    QTest::newRow("report typed by hand") << with([](auto& s) { s.hid = "00 00 3A 00 00 00 00 00"; })
                                          << "keyboard-report 00 00 3A 00 00 00 00 00";
    // Only the blank at the end differs from the row before. With it the text counts as written by
    // the window and is read as the key F1; without it the text counts as typed by hand and stays
    // a raw report.
    QTest::newRow("report the window wrote for a key") << with([](auto& s) { s.hid = "00 00 3A 00 00 00 00 00 "; })
                                                      << "key f1";
    // The custom byte replaces just the first byte; E2 still comes from the chosen item.
    QTest::newRow("custom bytes over an item")
        << with([](auto& s) { s.pageIndex = KeyConfigPage::Multimedia, s.consumerIndex = 0, s.customConsumer = "04"; })
        << "hid 04 E2";
    // The consumer items take the indexes 0 to 14, so 15 is the custom entry. With no bytes typed,
    // 02 00 remains.
    QTest::newRow("custom item without bytes")
        << with([](auto& s) { s.pageIndex = KeyConfigPage::Multimedia, s.consumerIndex = 15; }) << "hid 02 00";
    // 200 is brought into range by taking off 128, which leaves 72, and the record keeps the
    // distance that is really sent.
    QTest::newRow("movement reduced") << with([](auto& s) {
        s.pageIndex = KeyConfigPage::Mouse, s.mouse.move = MoveChoice::Right, s.mouse.right = "200";
    }) << "mouse move right 72";
    // A wheel value of 200 is not reduced in this way. No words describe it, so there is no
    // action, which these rows show as an empty string.
    QTest::newRow("wheel beyond a byte's sign") << with([](auto& s) {
        s.pageIndex = KeyConfigPage::Mouse, s.mouse.move = MoveChoice::WheelUp, s.mouse.wheelUp = "200";
    }) << QString();
    QTest::newRow("mouse without button or movement")
        << with([](auto& s) { s.pageIndex = KeyConfigPage::Mouse; }) << QString();
    QTest::newRow("string as it starts") << with([](auto& s) { s.pageIndex = KeyConfigPage::String; })
                                         << R"(string "12@ab +;")";
    QTest::newRow("string with a character of no key")
        << with([](auto& s) { s.pageIndex = KeyConfigPage::String, s.keyString = "a~"; }) << QString();
    QTest::newRow("relative pointer") << with([](auto& s) {
        s.pageIndex = KeyConfigPage::AbsolutePointer, s.absPointer.buttonIndex = 5, s.absPointer.move = MoveChoice::Left;
    }) << "abs move left 10 button x2";
    QTest::newRow("screen position") << with([](auto& s) {
        // A blank before the number is accepted and is gone from the canonical form.
        s.pageIndex = KeyConfigPage::AbsolutePointer, s.absPointer.absolute = true, s.absPointer.x = " 960",
        s.absPointer.y = "540", s.absPointer.screenWidth = "1920", s.absPointer.screenHeight = "1080";
    }) << "abs 960,540 --screen 1920x1080";
    QTest::newRow("joystick") << with([](auto& s) {
        s.pageIndex = KeyConfigPage::Joystick, s.joystick.buttonIndex = 16, s.joystick.z = "-3";
    }) << "joystick button 16 z -3";
    // Without a pin there is nothing to record, even though the key itself would be readable.
    QTest::newRow("no pin selected") << with([](auto& s) { s.pinIndex = -1, s.input = "a"; }) << QString();
}

void TestPinAction::windowSnapshots() {
    QFETCH(KeyConfigSettings, settings);
    QFETCH(QString, action);
    const std::optional<PinAction> read = ActionOfSettings(settings);
    QCOMPARE(read ? FormatPinAction(*read) : QString(), action);
    // Settings without an action end here, since there are no words to encode and compare.
    if (!read)
        return;
    // The words program what the window sent.
    const KeyConfigOutcome fromWords = EncodeKeyConfig(SettingsOfAction(*read, settings.pinIndex, settings.triggerIndex));
    // The whole report is compared, with the same pin and trigger, so words that merely look right
    // but program other bytes are caught.
    QCOMPARE(fromWords.report, EncodeKeyConfig(settings).report);
}

void TestPinAction::scriptLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("problem");
    // An empty problem means that the line is accepted.
    QTest::newRow("good") << "按下键盘 |a|0" << QString();
    QTest::newRow("English words, fraction delay") << "Press key |[F5]|0.5" << QString();
    // The bar separates the fields and cannot be escaped, so a parameter holding one gets its own
    // message instead of a wrong delay.
    QTest::newRow("bar in the parameter") << "按下键盘 |a|b|0"
                                          << R"(the parameter holds a "|", which ends it: "按下键盘 |a|b|0")";
    QTest::newRow("no delay") << "按下键盘 |a" << R"("按下键盘 |a" is not "operation |parameter|delay")";
    QTest::newRow("unknown operation") << "跳 |a|0" << R"(unknown operation "跳")";
    // The empty parameter between the two bars is accepted; only the delay is refused.
    QTest::newRow("delay not a number") << "无操作 ||soon" << R"(the delay "soon" is not a number)";
}

void TestPinAction::scriptLines() {
    QFETCH(QString, line);
    QFETCH(QString, problem);
    QCOMPARE(ScriptLineProblem(line), problem);
}

void TestPinAction::keyNames() {
    const QStringList names = KeyboardKeyNames();
    // A set drops duplicates, so equal sizes prove that no name is listed twice.
    QCOMPARE(names.size(), QSet<QString>(names.begin(), names.end()).size());
    for (const QString& name : names) {
        const ActionParse parse = ParsePinAction(QStringLiteral("key ") + name);
        QVERIFY2(parse.action, qPrintable(name));
        // The list may hold canonical names only. An alias would fail here: "return" parses, but
        // it prints as "enter".
        QCOMPARE(FormatPinAction(*parse.action), QStringLiteral("key ") + name);
    }
    QVERIFY(names.contains(QStringLiteral("kp-enter")));
    QVERIFY(names.contains(QStringLiteral("f24")));
}

// qExec returns the number of failed tests, which the caller gets unchanged; zero means success.
int RunPinActionTests(int argc, char** argv) {
    TestPinAction test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestPinAction.moc"
