/*
 * Checks how profile JSON is read, refused and written, how a profile for another serial is held
 * back, and how programmed pins end up in a record on disk. Malformed input runs through one
 * data-driven test that compares the whole list of problems, while a generated profile goes out
 * through WriteProfile and back through ReadProfile. The record tests drive a PinRecordStore in a
 * temporary folder and depend on when the event loop runs, so the order of their steps matters.
 */
#include "ProfileTests.h"

#include "core/ScriptFile.h"
#include "keyconfig/KeyConfigEncoder.h"
#include "profile/PinRecordStore.h"
#include "profile/Profile.h"

#include <QSignalSpy>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace pinkeys;

namespace {

// Both arguments go into the JSON unquoted and unescaped, so pins must be ready list content and
// version a JSON number. WithPins("", "2") gives a well-formed profile with an empty pins list and
// version 2.
QByteArray WithPins(const QByteArray& pins, const QByteArray& version = "1") {
    return R"({"format": "pinkeys-profile", "version": )" + version +
           R"(, "device": {"serial": "PK-1"}, "pins": [)" + pins + "]}";
}

// A profile with every kind of action.
Profile EveryKind() {
    Profile profile;
    profile.device = {QStringLiteral("PK-1"), QStringLiteral("pedal \"left\""), BoardVariant::Pro};
    const char* actions[] = {"key ctrl+shift+f5", "consumer play-pause", R"(string "ok\n")", "hid 04 05",
                             "mouse move up 10", "abs 960,540 --screen 1920x1080 button x1",
                             "joystick button 2 x -5", "keyboard-report 00 00 04 00 00 00 00 00 01", "script",
                             "key kp-enter"};
    // Pin numbers run from 1 to 10, and i % 3 cycles through three trigger values, so the script
    // at i = 8 becomes pin 9 with trigger 2. The bound must match the length of actions, and each
    // text must parse, because the result is dereferenced at once.
    for (int i = 0; i < 10; ++i) {
        ProfilePin pin{i + 1, i % 3, *ParsePinAction(QString::fromUtf8(actions[i])).action};
        if (pin.action.kind == PinAction::Kind::Script)
            pin.action.script = QStringList{QStringLiteral("运行程序 |xterm -e \"top\"|1"), QStringLiteral("无操作 ||0")};
        profile.pins.push_back(pin);
    }
    return profile;
}

} // namespace

// The class is declared in a .cpp file, so the .moc include at the end must stay or its
// meta-object code is not built in. Qt Test pairs badProfiles with badProfiles_data by name.
class TestProfileFile : public QObject {
    Q_OBJECT
private slots:
    void badProfiles_data();
    void badProfiles();
    void writtenText();
    void roundTrip();
    void scriptFromFile();
    void otherSerialNeedsForce();
    void recordWrittenLaterAndAtTheEnd();
    void recordThatCannotBeWritten();
};

void TestProfileFile::badProfiles_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("bad JSON") << QByteArray("{\"format\": \"pinkeys-profile\",\n  \"version\": 1\n  \"pins\": []}")
                              << QStringList{"p.json: line 3, column 4: bad JSON: unterminated object"};
    QTest::newRow("not an object") << QByteArray("[1, 2]")
                                   << QStringList{"p.json: not a pinkeys profile: the file holds no JSON object"};
    // Device and pins are missing here too, yet a wrong format is the one problem listed: the
    // later sections are not judged.
    QTest::newRow("other format") << QByteArray(R"({"format": "keymap", "version": 1})")
                                  << QStringList{R"(p.json: format: not a pinkeys profile ("pinkeys-profile" expected))"};
    QTest::newRow("newer version") << WithPins("", "2")
                                   << QStringList{"p.json: version: version 2 is newer than this pinkeys reads (up to 1); update pinkeys to use it"};
    QTest::newRow("no version") << QByteArray(R"({"format": "pinkeys-profile"})")
                                << QStringList{"p.json: version: missing or not a version number"};
    QTest::newRow("unknown key name") << WithPins(R"({"pin": 2, "trigger": "level", "action": "key ctrl+f25"})")
                                      << QStringList{R"(p.json: pin 2, action: unknown key name "f25" (pinkeys keys lists them))"};
    QTest::newRow("pin 11") << WithPins(R"({"pin": 11, "trigger": "level", "action": "key a"})")
                            << QStringList{"p.json: pin 11: no such pin (pins are 1 to 10)"};
    QTest::newRow("trigger missing") << WithPins(R"({"pin": 3, "action": "key a"})")
                                     << QStringList{"p.json: pin 3, trigger: missing (level, falling or both)"};
    // The bar after a closes the parameter, so b is left over. Script lines are counted from 1 in
    // the message.
    QTest::newRow("bar in a script parameter")
        << WithPins(R"({"pin": 4, "trigger": "falling", "action": "script", "script": ["按下键盘 |a|0", "按下键盘 |a|b|0"]})")
        << QStringList{R"(p.json: pin 4, script line 2: the parameter holds a "|", which ends it: "按下键盘 |a|b|0")"};
    // One entry can give several problems, as the first pin 1 does, and it still claims its
    // number, so the next pin 1 is a duplicate. An entry with no pin number is named by its
    // zero-based place, pins[3]. An empty script list on pin 5 counts as having script lines.
    QTest::newRow("every problem, not the first")
        << WithPins(R"({"pin": 11, "trigger": "level", "action": "key a"},
                       {"pin": 1, "trigger": "sometimes", "action": "mouse move up 500"},
                       {"pin": 1, "trigger": "level", "action": "key a"},
                       {"trigger": "level", "action": "key a"},
                       {"pin": 5, "trigger": "level", "action": "consumer mute", "script": []})")
        << QStringList{"p.json: pin 11: no such pin (pins are 1 to 10)",
                       R"(p.json: pin 1, trigger: unknown trigger "sometimes" (level, falling or both))",
                       R"(p.json: pin 1, action: "500" is not a number from 1 to 127)",
                       "p.json: pin 1: listed twice",
                       "p.json: pins[3], pin: missing or not a number",
                       "p.json: pin 5, script: only a script action has script lines"};
    QTest::newRow("no device, no pins") << QByteArray(R"({"format": "pinkeys-profile", "version": 1})")
                                        << QStringList{"p.json: device: missing (an object with the serial)",
                                                       "p.json: pins: missing (a list of pins)"};
    QTest::newRow("script without lines") << WithPins(R"({"pin": 4, "trigger": "level", "action": "script"})")
                                          << QStringList{R"(p.json: pin 4, script: missing (the script's lines, or "script FILE"))"};
}

void TestProfileFile::badProfiles() {
    QFETCH(QByteArray, json);
    QFETCH(QStringList, problems);
    const ProfileCheck check = ReadProfile(json, QStringLiteral("p.json"), QStringLiteral("."));
    QCOMPARE(check.problems, problems);
}

// The file as the tool writes it: one pin a line, scripts inline.
void TestProfileFile::writtenText() {
    Profile profile;
    profile.device.serial = QStringLiteral("PK-1");
    // The quote is escaped twice: the action text already holds a\"b, and JSON then escapes both
    // the backslash and the quote, which gives a\\\"b in the file.
    profile.pins.push_back({1, 1, *ParsePinAction(QStringLiteral(R"(string "a\"b")")).action});
    ProfilePin script{4, 0, *ParsePinAction(QStringLiteral("script")).action};
    script.action.script = QStringList{QStringLiteral("按下键盘 |x|0")};
    profile.pins.push_back(script);
    QCOMPARE(QString::fromUtf8(WriteProfile(profile)), QStringLiteral(R"({
  "format": "pinkeys-profile",
  "version": 1,
  "device": {"serial": "PK-1", "board": "unknown"},
  "pins": [
    {"pin": 1, "trigger": "falling", "action": "string \"a\\\"b\""},
    {"pin": 4, "trigger": "level", "action": "script", "script": [
      "按下键盘 |x|0"
    ]}
  ]
}
)"));
}

void TestProfileFile::roundTrip() {
    const Profile profile = EveryKind();
    const QByteArray text = WriteProfile(profile);
    const ProfileCheck check = ReadProfile(text, QStringLiteral("p.json"), QStringLiteral("."));
    QVERIFY2(check.ok(), qPrintable(check.problems.join(u'\n')));
    QCOMPARE(check.profile, profile);
    // A second write must give the same bytes, so saving a profile that was just read does not
    // alter its text.
    QCOMPARE(WriteProfile(check.profile), text);
}

// "script FILE" reads the file beside the profile (GBK, as script files are); the written profile has
// the lines inline.
void TestProfileFile::scriptFromFile() {
    QTemporaryDir dir;
    SaveScriptFile(dir.filePath(QStringLiteral("open.txt")), {QStringLiteral("打开文件/网址 |notes.txt|0")});
    const QByteArray json = WithPins(R"({"pin": 6, "trigger": "level", "action": "script open.txt"},
                                        {"pin": 7, "trigger": "level", "action": "script missing.txt"})");
    const ProfileCheck check = ReadProfile(json, QStringLiteral("p.json"), dir.path());
    QCOMPARE(check.problems.size(), 1);
    QVERIFY2(check.problems[0].startsWith(QStringLiteral("p.json: pin 7, action: Cannot open file ")), qPrintable(check.problems[0]));
    // The pin whose script failed is dropped, while the good one is kept despite the problem.
    QCOMPARE(check.profile.pins.size(), std::size_t{1});
    QCOMPARE(check.profile.pins[0].action.script, QStringList{QStringLiteral("打开文件/网址 |notes.txt|0")});
    QVERIFY(WriteProfile(check.profile).contains("\"action\": \"script\", \"script\": ["));
}

void TestProfileFile::otherSerialNeedsForce() {
    const Profile profile = EveryKind();
    QCOMPARE(ProfileTargetProblem(profile, QStringLiteral("PK-1"), false), QString());
    QCOMPARE(ProfileTargetProblem(profile, QStringLiteral("PK-2"), false),
             QStringLiteral(R"(the profile was made for the device with serial "PK-1", not "PK-2"; --force applies it anyway)"));
    QCOMPARE(ProfileTargetProblem(profile, QStringLiteral("PK-2"), true), QString());
}

// A pin kept in the record is there for the store at once, on disk once the event loop is free, and
// at the latest when the store ends.
void TestProfileFile::recordWrittenLaterAndAtTheEnd() {
    QTemporaryDir dir;
    SessionDevice device;
    device.serial = QStringLiteral("A/1");
    const KeyConfigSettings settings = SettingsOfAction(*ParsePinAction(QStringLiteral("key f5")).action, 4, 1);
    {
        PinRecordStore store(dir.path());
        QCOMPARE(store.programmed(device, settings, EncodeKeyConfig(settings).report), QString());
        QCOMPARE(store.load(device.serial).pins.size(), std::size_t{1});
        // Must come before anything that runs the event loop; QTRY_VERIFY on the next line runs it
        // and lets the delayed write happen.
        QVERIFY(!QFile::exists(store.fileOf(device.serial)));
        QTRY_VERIFY(QFile::exists(store.fileOf(device.serial)));
        // A second store on the same folder has just the file to go by, so equality shows that the
        // disk matches what the first store holds.
        QCOMPARE(PinRecordStore(dir.path()).load(device.serial), store.load(device.serial));

        const KeyConfigSettings other = SettingsOfAction(*ParsePinAction(QStringLiteral("mouse left")).action, 0, 0);
        // No event loop runs between this call and the end of the block, so this pin has to reach
        // the disk when the store is destroyed.
        store.programmed(device, other, EncodeKeyConfig(other).report);
    }
    const Profile kept = PinRecordStore(dir.path()).load(device.serial);
    QCOMPARE(kept.pins.size(), std::size_t{2});
    // The f5 pin was programmed first with index 4 but is listed after the mouse pin with index 0,
    // so the order is not that of programming.
    QCOMPARE(FormatPinAction(kept.pins[1].action), QStringLiteral("key f5"));
    QCOMPARE(kept.pins[1].trigger, 1);
    QCOMPARE(QFileInfo(PinRecordStore(dir.path()).fileOf(device.serial)).fileName(), QStringLiteral("device-A%2F1.json"));
}

void TestProfileFile::recordThatCannotBeWritten() {
    QTemporaryDir dir;
    // A plain file named state stands where a folder is needed, so making the path below it fails,
    // even for root.
    QFile blocker(dir.filePath(QStringLiteral("state")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PinRecordStore store(dir.filePath(QStringLiteral("state/pinkeys/devices")));
    QSignalSpy failed(&store, &PinRecordStore::writeFailed);
    SessionDevice device;
    device.serial = QStringLiteral("PK-1");
    const KeyConfigSettings settings = SettingsOfAction(*ParsePinAction(QStringLiteral("key a")).action, 0, 0);
    store.programmed(device, settings, EncodeKeyConfig(settings).report);
    // flush writes at once instead of waiting for the event loop; its false result and the single
    // signal report the same failure.
    QVERIFY(!store.flush());
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(), QStringLiteral("cannot make the folder ") + dir.filePath(QStringLiteral("state/pinkeys/devices")));
}

int RunProfileFileTests(int argc, char** argv) {
    TestProfileFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestProfileFile.moc"
