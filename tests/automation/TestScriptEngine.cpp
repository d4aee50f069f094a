// Script runs as the user and the device start them: the log of each run, the injected input with its
// holds and waits, program starts, several runs at a time, the device's requests, the emergency stop and
// the end of the event loop in the middle of a run.
#include "AutomationRig.h"
#include "AutomationTests.h"

#include "app/PinkeysApplication.h"
#include "automation/ScriptStep.h"
#include "core/ScriptFile.h"
#include "keyconfig/PinBatch.h"
#include "keyconfig/PinProgrammer.h"
#include "keyconfig/PinSlots.h"
#include "platform/AppPaths.h"
#include "platform/linux/system/SteadyThreadClock.h"
#include "ui/KeyConfigBinding.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace pinkeys {
namespace {

using Kind = InjectedEvent::Kind;

// Replaces the whole script. A run already started is not affected, because it works on its own
// copy; severalRunsAtOnce uses this to start two different scripts from one list.
void SetLines(AutomationRig& rig, const QStringList& lines) {
    rig.form.ListBox1->clear();
    rig.form.ListBox1->addItems(lines);
}

// Milliseconds between two recorded times.
double Ms(ThreadClock::TimePoint from, ThreadClock::TimePoint to) {
    // Fractions are kept, so a difference can be compared with the exact delays of the fake clock.
    // The result is negative if the second time lies before the first.
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

// Most tests follow one pattern: fill the list, click the button or send a device request, let
// finishRuns handle events until the runs are over, then compare log, input and program starts.
// With the fake clocks waits take no real time; tests that need a run to be in the middle of
// something use SteadyThreadClock.
class TestScriptEngine : public QObject {
    Q_OBJECT
private slots:
    void startListFromTheButton();
    void steps_data();
    void steps();
    void openItems_data();
    void openItems();
    void runKeepsItsOwnCopy();
    void severalRunsAtOnce();
    void runsGoOnWhileAModalWindowIsOpen();
    void logFailureGoesToTheErrorBoxAndTheRunGoesOn();
    void deviceRequestsRunThePinsFile();
    void pcOperationPinRunsItsScriptWhenPressed();
    void unreadableFileStartsNothing();
    void refusedFilesAreLoggedWithoutBlocking_data();
    void refusedFilesAreLoggedWithoutBlocking();
    void buttonRunsTheListOfItsClick();
    void emergencyStopEndsALongWait();
    void emergencyStopReleasesAHeldKey();
    void emergencyStopCancelsACountdown();
    void quitDuringTheCountdownStartsNothing();
    void failedPauseRegistrationIsLogged();
    // Last: it runs and ends the application's event loop.
    void endOfTheEventLoopStopsRunsAndReleasesKeys();
};

void TestScriptEngine::startListFromTheButton() {
    AutomationRig rig;
    QVERIFY(rig.form.btnRun->isEnabled());
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());

    // The first line comes from the click, the others from the run. After the line about the start
    // and the number of steps, each step logs its own text, then what it did, if there is
    // something to tell, then its delay. The key line ends with a blank, which the comparisons in
    // this file have to include.
    QCOMPARE(rig.log, (QStringList{
                          QStringLiteral("3秒后开始演示运行"),
                          QStringLiteral("脚本线程启动..."),
                          QStringLiteral("开始运行：共5 条指令"),
                          QStringLiteral("运行程序 |notepad|2000"),
                          QStringLiteral("延时2000毫秒"),
                          QStringLiteral("按下键盘 |a|100"),
                          QStringLiteral("键盘vk:0041H "),
                          QStringLiteral("延时100毫秒"),
                          QStringLiteral("按下键盘 |[ENTER]|100"),
                          QStringLiteral("键盘vk:000dH "),
                          QStringLiteral("延时100毫秒"),
                          QStringLiteral("鼠标点击坐标 |333,290|1"),
                          QStringLiteral("333,290"),
                          QStringLiteral("延时1毫秒"),
                          QStringLiteral("打开文件/网址 |https://www.example.com|100"),
                          QStringLiteral("延时100毫秒"),
                          QStringLiteral("运行结束"),
                      }));
    // The countdown waited on the GUI thread; the window takes input again and the button is enabled.
    QCOMPARE(rig.clock.waits(), std::vector<int>{ScriptEditorBinding::CountdownMs});
    QVERIFY(rig.form.isEnabled());
    QVERIFY(rig.form.btnRun->isEnabled());

    QCOMPARE(rig.input.texts(), (QStringList{"down 0x41", "up 0x41", "down 0x0d", "up 0x0d", "move 333,290",
                                             "button down", "button up"}));
    QCOMPARE(rig.launcher->texts(), (QStringList{"start notepad", "open https://www.example.com"}));
    // The cast holds because the rig was built without a clock argument and so uses the fake one.
    // A rig made with SteadyThreadClock must not be cast like this.
    auto& clock = static_cast<FakeThreadClock&>(*rig.threadClock);
    // Holds and delays in order: 2000 after notepad, 20 holding a, 100 after it, 20 holding Enter,
    // 100 after it, 10 holding the mouse button, 1 after the click, and 100 after opening the
    // address.
    QCOMPARE(clock.waits(), (std::vector<double>{2000, 20, 100, 20, 100, 10, 1, 100}));

    // Holds and delays on the run's clock: the program starts at 0, each step follows the delay before.
    const std::vector<InjectedEvent> events = rig.input.events();
    const auto calls = rig.launcher->calls();
    // Traced on the fake clock: notepad at 0, a down at 2000 and up at 2020, Enter down at 2120
    // and up at 2140, so the next step begins at 2240. The times are exact and need no tolerance.
    QCOMPARE(FakeThreadClock::Ms(calls[0].time), 0.0);
    QCOMPARE(Ms(calls[0].time, events[0].time), 2000.0);
    QCOMPARE(Ms(events[0].time, events[1].time), 20.0);
    QCOMPARE(Ms(events[1].time, events[2].time), 100.0);
    QCOMPARE(Ms(events[2].time, events[3].time), 20.0);
    QCOMPARE(Ms(events[3].time, events[4].time), 100.0);
    QCOMPARE(Ms(events[5].time, events[6].time), 10.0);
    QCOMPARE(Ms(events[6].time, calls[1].time), 1.0);
}

void TestScriptEngine::steps_data() {
    // lines: the script; log: what the run logs after its start line; input and programs: what it did.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("programs");
    const QString end = QStringLiteral("运行结束");
    // The code is four hex digits, with the modifiers in the first two and the key in the last
    // two: 0141 is Shift with key 0x41. The blank after the H belongs to the line.
    const auto key = [](const char* code) { return QStringLiteral("键盘vk:%1H ").arg(QLatin1String(code)); };
    // For scripts of one line: it puts the line itself in front of the expected log, since a run
    // logs each step before it carries it out. Scripts of another length add their row directly
    // and list their lines in full.
    const auto row = [](const char* name, const QString& line, const QStringList& log,
                        const QStringList& input, const QStringList& programs = {}) {
        QTest::newRow(name) << QStringList{line} << QStringList{line} + log << input << programs;
    };
    const QStringList none;

    // A name in brackets is looked up as a key, and the case of its letters does not matter, as
    // the next row shows.
    row("F10", QStringLiteral("按下键盘 |[F10]|0"), {key("0079"), end}, {"down 0x79", "up 0x79"});
    row("f1 upper-cased", QStringLiteral("按下键盘 |[f1]|0"), {key("0070"), end}, {"down 0x70", "up 0x70"});
    row("PgUp is the up arrow", QStringLiteral("按下键盘 |[PgUp]|0"), {key("0026"), end},
        {"down 0x26", "up 0x26"});
    row("Backspace is the space bar", QStringLiteral("按下键盘 |[Backspace]|0"), {key("0020"), end},
        {"down 0x20", "up 0x20"});
    row("WIN presses nothing", QStringLiteral("按下键盘 |[WIN]|0"), {end}, none);
    // A bracket that is not closed is no key name, so the rule for plain text applies and the
    // bracket itself is typed.
    row("lone bracket types it", QStringLiteral("按下键盘 |[|0"), {key("00db"), end},
        {"down 0xdb", "up 0xdb"});
    // Of a longer text without brackets only the first character is typed; b and c are dropped
    // without a message.
    row("abc types a", QStringLiteral("按下键盘 |abc|100"), {key("0041"), QStringLiteral("延时100毫秒"), end},
        {"down 0x41", "up 0x41"});
    // Shift goes down before the key and up after it, so the key is pressed and let go while Shift
    // is held.
    row("A with Shift around", QStringLiteral("按下键盘 |A|100"),
        {key("0141"), QStringLiteral("延时100毫秒"), end}, {"down 0x10", "down 0x41", "up 0x41", "up 0x10"});
    // A character without a key logs no key line and injects nothing, but the step still waits for
    // its delay.
    row("no key types it", QStringLiteral("按下键盘 |右键|5"), {QStringLiteral("延时5毫秒"), end}, none);
    row("click without comma", QStringLiteral("鼠标点击坐标 |333|1"), {QStringLiteral("延时1毫秒"), end},
        none);
    // Blanks around the two numbers are ignored, and the log shows the position without them.
    row("click with blanks", QStringLiteral("鼠标点击坐标 | 100 , 200 |0"), {"100,200", end},
        {"move 100,200", "button down", "button up"});
    row("wait a second", QStringLiteral("无操作 ||1000"), {QStringLiteral("延时1000毫秒"), end}, none);
    // A fraction is a valid delay; the log gives it in whole milliseconds, so 0.5 appears as 0.
    row("half a millisecond", QStringLiteral("无操作 ||0.5"), {QStringLiteral("延时0毫秒"), end}, none);
    // A negative delay is still a number, so the program is started. The wait and its log line are
    // left out, just as with a delay of 0.
    row("negative delay", QStringLiteral("运行程序 |notepad|-5"), {end}, none, {"start notepad"});
    // An operation that is not known does not stop the run, and its delay still applies. The line
    // with too few fields in the next row has no delay that could be read, so it logs no wait.
    row("unknown operation", "foo |x|200",
        {QStringLiteral("无法解析指令：foo |x|200"), QStringLiteral("延时200毫秒"), end}, none);
    row("fewer than three fields", QStringLiteral("无操作 |5"),
        {QStringLiteral("无法解析指令：无操作 |5"), end}, none);
    row("missing program is logged", QStringLiteral("运行程序 |nosuchprogram --x|1"),
        {QStringLiteral("无法启动程序：nosuchprogram --x"), QStringLiteral("延时1毫秒"), end}, none,
        {"start nosuchprogram --x"});
    // The program of the second line is not started, so the delay is checked before the step is
    // carried out. The line number in the message counts from 1. The run then ends at once: the
    // third line is not logged, and neither is the usual end line.
    QTest::newRow("delay not a number ends the run")
        << QStringList{QStringLiteral("无操作 ||1"), QStringLiteral("运行程序 |notepad|abc"),
                       QStringLiteral("无操作 ||1")}
        << QStringList{QStringLiteral("无操作 ||1"), QStringLiteral("延时1毫秒"),
                       QStringLiteral("运行程序 |notepad|abc"),
                       QStringLiteral("第2行的延时不是数字，运行停止：运行程序 |notepad|abc")}
        << none << none;
    QTest::newRow("empty line") << QStringList{"", QStringLiteral("无操作 ||1")}
                                << QStringList{"", QStringLiteral("无法解析指令："),
                                               QStringLiteral("无操作 ||1"), QStringLiteral("延时1毫秒"), end}
                                << none << none;
    // A script without lines still starts a run, which logs a count of 0 and its end.
    QTest::newRow("empty script") << QStringList{} << QStringList{end} << none << none;
}

void TestScriptEngine::steps() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, log);
    QFETCH(QStringList, input);
    QFETCH(QStringList, programs);
    AutomationRig rig;
    rig.launcher->setMissing({"nosuchprogram"});
    SetLines(rig, lines);
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
    // The three lines in front are the same for every row apart from the number of steps, so the
    // data rows leave them out.
    QCOMPARE(rig.log, QStringList({QStringLiteral("3秒后开始演示运行"), QStringLiteral("脚本线程启动..."),
                                   StartLogLine(static_cast<int>(lines.size()))}) +
                          log);
    QCOMPARE(rig.input.texts(), input);
    QCOMPARE(rig.launcher->texts(), programs);
}

// An open step opens web addresses as they are and files and folders by their path, relative to the app
// folder; a path that does not exist is logged and nothing is started. %DIR% stands for the app folder.
void TestScriptEngine::openItems_data() {
    QTest::addColumn<QString>("parameter");
    // What the launcher is asked to open; empty: nothing, and the line about the missing path is logged.
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("missing");
    QTest::newRow("https") << "https://example.com/a?b=1"
                           << "https://example.com/a?b=1" << "";
    QTest::newRow("mailto") << "mailto:someone@example.com"
                            << "mailto:someone@example.com" << "";
    QTest::newRow("file URL") << "file:///tmp"
                              << "file:///tmp" << "";
    QTest::newRow("www") << "www.example.com"
                         << "http://www.example.com" << "";
    QTest::newRow("WWW") << "WWW.Example.com"
                         << "http://WWW.Example.com" << "";
    QTest::newRow("relative missing") << "notes.txt"
                                      << ""
                                      << "%DIR%/notes.txt";
    // Other names that look like a host are not guessed to be web addresses. They are looked up as
    // files in the app folder.
    QTest::newRow("host-like name missing") << "example.com"
                                            << ""
                                            << "%DIR%/example.com";
    QTest::newRow("relative existing") << "present.txt"
                                       << "%DIR%/present.txt"
                                       << "";
    QTest::newRow("relative folder") << "docs"
                                     << "%DIR%/docs"
                                     << "";
    QTest::newRow("relative, cleaned") << "docs/../present.txt"
                                       << "%DIR%/present.txt"
                                       << "";
    QTest::newRow("absolute existing") << "%DIR%/docs/inner.txt"
                                       << "%DIR%/docs/inner.txt"
                                       << "";
    QTest::newRow("absolute missing") << "/nonexistent-pinkeys/x.txt"
                                      << ""
                                      << "/nonexistent-pinkeys/x.txt";
    // The text before the colon could be read as a URL scheme. It must not be, or the launcher
    // would be asked to open it; here it is an ordinary relative name whose backslash is part of
    // the file name.
    QTest::newRow("drive letter is no scheme") << "C:\\notes.txt"
                                               << ""
                                               << "%DIR%/C:\\notes.txt";
    // With both columns empty, the expected log line about the missing item ends right after its
    // colon, and nothing is opened.
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestScriptEngine::openItems() {
    QFETCH(QString, parameter);
    QFETCH(QString, opened);
    QFETCH(QString, missing);
    QTemporaryDir dir;
    // The override applies to the whole process and not just to this rig, so it is set before the
    // run and taken back after it; later tests then see the usual app folder.
    SetAppDirOverride(dir.path());
    QVERIFY(QDir(dir.path()).mkpath("docs"));
    for (const char* name : {"present.txt", "docs/inner.txt"}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Takes its text by value, because replace changes the string it is called on. The folder gets
    // a new name in each run, so the rows can only hold a placeholder for it.
    const auto inDir = [&dir](QString text) { return text.replace(QStringLiteral("%DIR%"), dir.path()); };
    AutomationRig rig;
    const QString line = QStringLiteral("打开文件/网址 |%1|0").arg(inDir(parameter));
    SetLines(rig, {line});
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
    SetAppDirOverride({});
    QStringList log{line};
    if (opened.isEmpty())
        log << QStringLiteral("找不到要打开的文件或文件夹：") + inDir(missing);
    log << QStringLiteral("运行结束");
    // Skips the countdown line, the line about the thread and the line with the number of steps.
    QCOMPARE(rig.log.mid(3), log);
    QCOMPARE(rig.launcher->texts(),
             opened.isEmpty() ? QStringList{} : QStringList{QStringLiteral("open ") + inDir(opened)});
}

void TestScriptEngine::runKeepsItsOwnCopy() {
    AutomationRig rig;
    SetLines(rig, {QStringLiteral("无操作 ||1")});
    rig.form.btnRun->click();
    // The run has its copy before any of its lines is handled; the list changes under it.
    rig.form.btnClr->click();
    rig.form.ListBox1->addItem(QStringLiteral("按下键盘 |a|0"));
    QVERIFY(rig.finishRuns());
    QVERIFY(rig.log.contains(QStringLiteral("无操作 ||1")));
    QVERIFY(!rig.log.contains(QStringLiteral("按下键盘 |a|0")));
    QVERIFY(rig.input.texts().isEmpty());
}

// Needs the real clock: with holds of 20 ms and delays of 30 ms, a line takes about 50 ms, so the
// first run is still at work when the second starts. The countdowns use the rig's other clock, the
// fake one, and cost no time.
void TestScriptEngine::severalRunsAtOnce() {
    AutomationRig rig(std::make_shared<SteadyThreadClock>());
    SetLines(rig, {QStringLiteral("按下键盘 |a|30"), QStringLiteral("按下键盘 |b|30")});
    rig.form.btnRun->click();
    SetLines(rig, {QStringLiteral("按下键盘 |c|30"), QStringLiteral("按下键盘 |d|30")});
    rig.form.btnRun->click();
    QCOMPARE(rig.engine.runningCount(), 2);
    QVERIFY(rig.finishRuns());

    QCOMPARE(rig.log.count(QStringLiteral("运行结束")), 2);
    // Each run's lines keep their order; the runs interleave.
    QVERIFY(rig.log.indexOf(QStringLiteral("按下键盘 |a|30")) <
            rig.log.indexOf(QStringLiteral("按下键盘 |b|30")));
    QVERIFY(rig.log.indexOf(QStringLiteral("按下键盘 |c|30")) <
            rig.log.indexOf(QStringLiteral("按下键盘 |d|30")));
    // This shows the overlap: the second run logs its first line before the first run reaches its
    // second one. Run one after the other, b would come before c.
    QVERIFY(rig.log.indexOf(QStringLiteral("按下键盘 |c|30")) <
            rig.log.indexOf(QStringLiteral("按下键盘 |b|30")));
    // Each run has an injector of its own; which of the two threads makes its injector first is up to
    // the scheduler.
    QMap<int, QStringList> keysOf;
    // Pressing and letting go are separate events, so each key appears twice in the list of its
    // injector.
    for (const InjectedEvent& e : rig.input.events())
        keysOf[e.injector] << QString::number(e.virtualKey, 16);
    QCOMPARE(keysOf.size(), 2);
    QList<QStringList> runs = keysOf.values();
    // Sorting by content puts the run that typed a and b first, whichever injector number it got.
    std::sort(runs.begin(), runs.end());
    QCOMPARE(runs.at(0), (QStringList{"41", "41", "42", "42"}));
    QCOMPARE(runs.at(1), (QStringList{"43", "43", "44", "44"}));
}

void TestScriptEngine::runsGoOnWhileAModalWindowIsOpen() {
    AutomationRig rig;
    SetLines(rig, {QStringLiteral("按下键盘 |a|0")});
    QDialog box(&rig.form);
    bool endedWhileOpen = false;
    // Fires once box.exec has started its event loop, so the click, the countdown and the run
    // happen inside the modal loop. The poll timer closes the box after it has seen the end of the
    // run.
    QTimer::singleShot(0, &box, [&] {
        rig.form.btnRun->click();
        auto* poll = new QTimer(&box);
        QObject::connect(poll, &QTimer::timeout, &box, [&] {
            if (rig.log.contains(QStringLiteral("运行结束"))) {
                endedWhileOpen = box.isVisible();
                box.accept();
            }
        });
        poll->start(5);
    });
    // An upper limit: if the run does not finish while the box is open, the box closes after 5
    // seconds and endedWhileOpen stays false, so the test fails instead of hanging.
    QTimer::singleShot(5000, &box, &QDialog::reject);
    box.exec();
    QVERIFY(endedWhileOpen);
    QVERIFY(rig.finishRuns());
}

void TestScriptEngine::logFailureGoesToTheErrorBoxAndTheRunGoesOn() {
    AutomationRig rig;
    auto* app = qobject_cast<PinkeysApplication*>(QCoreApplication::instance());
    QVERIFY(app);
    app->setErrorDialogs(&rig.dialogs);
    bool thrown = false;
    // Throws once, in the middle of a key step, from a handler on the GUI side. The flag is set
    // before the throw, so that later lines pass. Log and input afterwards show that the run still
    // let go of the key and reached its end.
    QObject::connect(&rig.form, &TForm1::lineLogged, &rig.form, [&thrown](const QString& line) {
        if (!thrown && line.endsWith(QStringLiteral("键盘vk:0041H "))) {
            thrown = true;
            throw FileError(QStringLiteral("Cannot create file /log"));
        }
    });
    SetLines(rig, {QStringLiteral("按下键盘 |a|0"), QStringLiteral("无操作 ||1")});
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
    app->setErrorDialogs(nullptr);
    QVERIFY(thrown);
    QCOMPARE(rig.dialogs.texts(ScriptedDialogs::Kind::Error),
             std::vector<QString>{QStringLiteral("Cannot create file /log")});
    QCOMPARE(rig.log.last(), QStringLiteral("运行结束"));
    QCOMPARE(rig.input.texts(), (QStringList{"down 0x41", "up 0x41"}));
}

// Requests are limited by the rig's fake clock, so the test moves the time itself. The last byte
// of an injected report is the pin number, which names the file: 03 stands for 3.txt.
void TestScriptEngine::deviceRequestsRunThePinsFile() {
    QTemporaryDir dir;
    SetAppDirOverride(dir.path());
    AutomationRig rig;
    FakeHidDevice* device = rig.controller.plug();
    // Lets the events caused by plugging in the device run, so that their log lines come before
    // the log is cleared.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // 3.txt as the tool writes it: GBK, CR LF.
    const QStringList pin3{QStringLiteral("按下键盘 |[F5]|0"), QStringLiteral("鼠标点击坐标 |1,2|0")};
    SaveScriptFile(dir.filePath("3.txt"), pin3);
    rig.log.clear();

    device->inject(QByteArray::fromHex("002403"));
    QTRY_VERIFY(rig.log.contains(QStringLiteral("运行结束")));
    const QString path3 = AppDir() + QStringLiteral("3.txt");
    QCOMPARE(rig.log,
             (QStringList{path3, QStringLiteral("执行电脑脚本操作3"), QStringLiteral("脚本线程启动..."),
                          QStringLiteral("开始运行：共2 条指令"), pin3[0], QStringLiteral("键盘vk:0074H "),
                          pin3[1], "1,2", QStringLiteral("运行结束")}));
    // A run asked for by the device has no countdown, and its log has no countdown line either.
    QCOMPARE(rig.clock.waits(), std::vector<int>{});
    // The script that ran is now shown in the list, in place of the five start lines.
    QCOMPARE(rig.form.ListBox1->count(), 2);
    QCOMPARE(rig.form.ListBox1->line(1), pin3[1]);
    QVERIFY(rig.finishRuns());

    // Within the same second nothing is taken, whatever the pin.
    rig.log.clear();
    // The clock has not moved since the request for pin 3 was taken, so both of these fall into
    // the same second and leave no line in the log.
    device->inject(QByteArray::fromHex("002405"));
    device->inject(QByteArray::fromHex("002403"));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(rig.log, QStringList{});

    // The next second: pin 5 has no file; the list stays.
    rig.clock.advance(1000);
    device->inject(QByteArray::fromHex("002405"));
    const QString path5 = AppDir() + QStringLiteral("5.txt");
    QTRY_COMPARE(rig.log, (QStringList{path5, QStringLiteral("脚本文件不存在,请先设置。") + path5}));
    // The two lines of pin 3 are still there: a request without a file neither clears the list nor
    // starts a run.
    QCOMPARE(rig.form.ListBox1->count(), 2);

    // Pin code 0 looks for 0.txt.
    rig.log.clear();
    // Another second later, so that the limit of one request a second cannot be the reason for a
    // missing answer.
    rig.clock.advance(1000);
    device->inject(QByteArray::fromHex("002400"));
    QTRY_COMPARE(rig.log, (QStringList{AppDir() + QStringLiteral("0.txt"),
                                       QStringLiteral("脚本文件不存在,请先设置。") + AppDir() + QStringLiteral("0.txt")}));
    QVERIFY(rig.finishRuns());
    SetAppDirOverride({});
}

// The whole way of a PC-operation pin: Button1 on the page "电脑软件操作" programs pin 3 and writes the
// list to 3.txt; a press of pin 3 on the simulated device makes it ask for its script, and the tool runs
// what 3.txt holds.
void TestScriptEngine::pcOperationPinRunsItsScriptWhenPressed() {
    QTemporaryDir dir;
    SetAppDirOverride(dir.path());
    AutomationRig rig;
    // These objects refer to the rig's session, log, clock, form and dialogs. Declared after the
    // rig, they are destroyed before it.
    PinSlots pinSlots;
    PinProgrammer programmer(rig.session, rig.eventLog, pinSlots);
    PinBatch batch(rig.session, rig.eventLog, pinSlots, rig.clock);
    KeyConfigBinding keyConfig(rig.form, programmer, batch, rig.dialogs);
    FakeHidDevice* device = rig.controller.plug();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const QStringList lines{QStringLiteral("按下键盘 |x|0"), QStringLiteral("鼠标点击坐标 |10,20|0")};
    SetLines(rig, lines);
    // The index counts from 0, so 2 is pin 3. The page chosen on the next line decides what
    // Button1 sets the pin to.
    rig.form.cbbPIN->setCurrentIndex(2);
    rig.form.PageControl1->setCurrentWidget(rig.form.tspc);
    // Drops the reports written after plugging in, so that the one counted below comes from
    // Button1.
    device->clearWrittenReports();
    rig.log.clear();

    rig.form.Button1->click();
    QCOMPARE(device->writtenReports().size(), std::size_t{1});
    QCOMPARE(device->writtenReports().front().mid(1, 7), QByteArray::fromHex("10030508000040"));
    QFile file(dir.filePath(QStringLiteral("3.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), EncodeScriptFile(lines));

    // The editor's list changes after the pin was set: the pin runs what was set.
    SetLines(rig, {QStringLiteral("无操作 ||0")});
    rig.log.clear();
    device->press(3);
    QTRY_VERIFY(rig.log.contains(QStringLiteral("运行结束")));
    QVERIFY(rig.finishRuns());
    QVERIFY(rig.log.contains(QStringLiteral("执行电脑脚本操作3")));
    // The list was cut to one line after the pin was set; two lines now mean that it was filled
    // again from 3.txt.
    QCOMPARE(rig.form.ListBox1->count(), 2);
    QCOMPARE(rig.input.texts(),
             (QStringList{"down 0x58", "up 0x58", "move 10,20", "button down", "button up"}));
    SetAppDirOverride({});
}

void TestScriptEngine::unreadableFileStartsNothing() {
    QTemporaryDir dir;
    SetAppDirOverride(dir.path());
    AutomationRig rig;
    FakeHidDevice* device = rig.controller.plug();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // A folder by the file's name exists but cannot be read as a file.
    QVERIFY(QDir(dir.path()).mkdir("7.txt"));
    rig.log.clear();
    device->inject(QByteArray::fromHex("002407"));
    // Three lines are expected: the path, the start of the pin's script and the reason for the
    // failure. The folder passes for an existing script, so the second line is logged before the
    // attempt to read it fails.
    QTRY_COMPARE(rig.log.size(), 3);
    QVERIFY(rig.finishRuns());
    QCOMPARE(rig.log.mid(0, 2),
             (QStringList{AppDir() + QStringLiteral("7.txt"), QStringLiteral("执行电脑脚本操作7")}));
    // The reason is logged.
    QCOMPARE(rig.log.size(), 3);
    QVERIFY2(rig.log[2].startsWith(QStringLiteral("无法读取脚本文件：Cannot open file ") + AppDir()),
             qPrintable(rig.log[2]));
    // Nobody may be at the screen when a pin is pressed, so what matters is that the failure stays
    // in the log and opens no box. The list keeps its five start lines.
    QVERIFY(rig.dialogs.boxes().empty());
    QCOMPARE(rig.form.ListBox1->count(), 5);

    // The device's next request is still handled.
    rig.clock.advance(1000);
    device->inject(QByteArray::fromHex("002408"));
    QTRY_VERIFY(rig.log.contains(AppDir() + QStringLiteral("8.txt")));
    SetAppDirOverride({});
}

// Files that are no script: each is refused with its reason in the log, without reading it and without
// holding the GUI thread (a FIFO without a writer blocks whoever opens it for reading).
void TestScriptEngine::refusedFilesAreLoggedWithoutBlocking_data() {
    // The kind decides how the test creates 7.txt, and the reason is the end of the expected log
    // line. Every kind must get past the check for existence, or the log would report a missing
    // file.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("fifo") << "fifo"
                          << "It is not a regular file.";
    QTest::newRow("device node") << "device"
                                 << "It is not a regular file.";
    QTest::newRow("too large") << "large"
                               << "The file is larger than 16 MiB.";
    QTest::newRow("unreadable") << "unreadable"
                                << "Permission denied";
    // A regular file whose reading fails: the process's own memory at address 0.
    QTest::newRow("read error") << "read error"
                                << "Input/output error";
}

void TestScriptEngine::refusedFilesAreLoggedWithoutBlocking() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    SetAppDirOverride(dir.path());
    const QString path = dir.filePath(QStringLiteral("7.txt"));
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "device") {
        // The link leads to a device that delivers zero bytes without end, so reading until the
        // end of the file would not return. The check of the file type has to follow the link.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == "unreadable") {
        // Permission bits do not keep root from reading, so for root the expected error would not
        // come up.
        if (::geteuid() == 0)
            QSKIP("root reads a file of any mode");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content is a valid script, so the missing permission is the one reason left for
        // refusing it.
        file.write("无操作 ||0\r\n");
        file.close();
        QVERIFY(file.setPermissions({}));
    } else if (kind == "read error") {
        // This file counts as a regular one and reports a size of 0, so it passes the checks of
        // type and size, and the error comes from the read itself.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte above the limit is the smallest size that has to be refused. Resizing sets the
        // length without the test having to write 16 MiB.
        QVERIFY(file.resize(MaxScriptFileBytes + 1));
    }
    AutomationRig rig;
    FakeHidDevice* device = rig.controller.plug();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    rig.log.clear();
    device->inject(QByteArray::fromHex("002407"));
    QTRY_COMPARE(rig.log.size(), 3);
    QVERIFY(rig.finishRuns());
    QCOMPARE(rig.log[1], QStringLiteral("执行电脑脚本操作7"));
    QCOMPARE(rig.log[2], QStringLiteral("无法读取脚本文件：Cannot open file %1 %2").arg(path, reason));
    QCOMPARE(rig.form.ListBox1->count(), 5);
    QVERIFY(rig.input.texts().isEmpty());
    SetAppDirOverride({});
}

// "演示执行" runs the lines the list held when it was clicked, also when a device's run shows its own
// script in the list during the countdown.
void TestScriptEngine::buttonRunsTheListOfItsClick() {
    QTemporaryDir dir;
    SetAppDirOverride(dir.path());
    SaveScriptFile(dir.filePath("3.txt"), {QStringLiteral("按下键盘 |z|0")});
    AutomationRig rig;
    FakeHidDevice* device = rig.controller.plug();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    SetLines(rig, {QStringLiteral("按下键盘 |a|0")});
    bool shown = false;
    // Called when the countdown has reached 1000 ms. It sends the request of pin 3 and handles
    // events until the list shows that script, so the list has changed before the countdown ends.
    // The limit of 5 seconds keeps a failure from hanging the test.
    rig.clock.after(1000, &rig.form, [&] {
        device->inject(QByteArray::fromHex("002403"));
        QElapsedTimer waited;
        waited.start();
        while (rig.form.ListBox1->line(0) != QStringLiteral("按下键盘 |z|0") &&
               waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        shown = true;
    });
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
    QVERIFY(shown);
    QCOMPARE(rig.log.count(QStringLiteral("运行结束")), 2);
    const QStringList input = rig.input.texts();
    // Both keys are pressed once. If the button read the list after the countdown, a would be
    // missing and z would be typed twice.
    QCOMPARE(input.count(QStringLiteral("down 0x41")), 1);
    QCOMPARE(input.count(QStringLiteral("down 0x5a")), 1);
    SetAppDirOverride({});
}

void TestScriptEngine::emergencyStopEndsALongWait() {
    AutomationRig rig(std::make_shared<SteadyThreadClock>());
    SetLines(rig, {QStringLiteral("无操作 ||10000"), QStringLiteral("按下键盘 |a|0")});
    rig.form.btnRun->click();
    // The stop may come only once the run has logged its delay. Pressed earlier, it would not test
    // the end of a long wait.
    QTRY_VERIFY(rig.log.contains(QStringLiteral("延时10000毫秒")));
    QElapsedTimer stopped;
    stopped.start();
    rig.hotkey.press(HotKey::Pause);
    QVERIFY(rig.finishRuns());
    // The wait had about 10 seconds left, so a stop within 500 ms shows that the wait was broken
    // off and did not run out.
    QVERIFY2(stopped.elapsed() < 500, qPrintable(QString::number(stopped.elapsed())));
    QCOMPARE(rig.log.last(), QStringLiteral("紧急停止：已停止1个脚本运行"));
    QVERIFY(!rig.log.contains(QStringLiteral("运行结束")));
    QVERIFY(rig.input.texts().isEmpty());

    // With nothing running the stop says so.
    rig.hotkey.press(HotKey::Pause);
    QCOMPARE(rig.log.last(), QStringLiteral("紧急停止：已停止0个脚本运行"));
}

void TestScriptEngine::emergencyStopReleasesAHeldKey() {
    AutomationRig rig(std::make_shared<SteadyThreadClock>());
    // The key line is handed over while the run holds the key and Shift down: Pause comes right then.
    QObject::connect(&rig.form, &TForm1::lineLogged, &rig.form, [&rig](const QString& line) {
        if (line.endsWith(QStringLiteral("键盘vk:0141H ")))
            rig.hotkey.press(HotKey::Pause);
    });
    SetLines(rig, {QStringLiteral("按下键盘 |A|0"), QStringLiteral("按下键盘 |b|0")});
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
    // Key and Shift are let go in the usual order although the run was stopped, and b is not
    // typed.
    QCOMPARE(rig.input.texts(), (QStringList{"down 0x10", "down 0x41", "up 0x41", "up 0x10"}));
    QCOMPARE(rig.log.mid(rig.log.size() - 2),
             (QStringList{QStringLiteral("键盘vk:0141H "), QStringLiteral("紧急停止：已停止1个脚本运行")}));
    QCOMPARE(rig.input.openInjectors(), 0);
}

void TestScriptEngine::emergencyStopCancelsACountdown() {
    AutomationRig rig;
    // Called 1000 ms into the countdown, before the run has a thread. The log therefore lacks the
    // line about the thread, yet the countdown counts as one stopped run.
    rig.clock.after(1000, &rig.form, [&rig] { rig.hotkey.press(HotKey::Pause); });
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
    QCOMPARE(rig.log, (QStringList{QStringLiteral("3秒后开始演示运行"),
                                   QStringLiteral("紧急停止：已停止1个脚本运行")}));
    // The window was blocked for the countdown, and a stop has to open it again just as a normal
    // end does.
    QVERIFY(rig.form.isEnabled());
    QVERIFY(rig.form.btnRun->isEnabled());
    // The next click runs as usual.
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
    QCOMPARE(rig.log.last(), QStringLiteral("运行结束"));
}

// The tool quits while "演示执行" counts down: the countdown's run never starts.
void TestScriptEngine::quitDuringTheCountdownStartsNothing() {
    AutomationRig rig;
    SetLines(rig, {QStringLiteral("按下键盘 |a|0")});
    // Has to be arranged before the click, since the countdown waits inside it.
    rig.clock.quitDuringNextWait();
    rig.form.btnRun->click();
    QVERIFY(rig.finishRuns());
    QCOMPARE(rig.log, QStringList{QStringLiteral("3秒后开始演示运行")});
    QVERIFY(rig.input.texts().isEmpty());
    QVERIFY(rig.form.isEnabled());
    QVERIFY(rig.form.btnRun->isEnabled());
    // Nothing is left held: the emergency stop finds no run.
    rig.hotkey.press(HotKey::Pause);
    QCOMPARE(rig.log.last(), QStringLiteral("紧急停止：已停止0个脚本运行"));
}

void TestScriptEngine::failedPauseRegistrationIsLogged() {
    // Put together by hand instead of with AutomationRig, because the hotkey has to refuse Pause
    // before the engine asks for it. The log is connected before that too, or the message would be
    // missed.
    FakeClock clock;
    EventLog eventLog(clock);
    TForm1 form(true, eventLog);
    FakeGlobalHotkey hotkey;
    hotkey.refused.insert(HotKey::Pause);
    QVERIFY(hotkey.registerF9());
    QStringList log;
    QObject::connect(&form, &TForm1::lineLogged, [&log](const QString& line) { log << line; });
    InjectedInput input;
    auto threadClock = std::make_shared<FakeThreadClock>();
    ScriptEngine engine(
        eventLog, clock,
        {input.factory(*threadClock), std::make_shared<FakeProgramLauncher>(*threadClock), threadClock});
    engine.useEmergencyStopKey(hotkey);
    QCOMPARE(log.size(), 1);
    // The signal delivers the line with something in front of the message, so only its end is
    // compared.
    QVERIFY(log[0].endsWith(QStringLiteral(": 紧急停止热键Pause注册失败")));
    // A refused Pause must not cost the hotkey that was registered before it.
    QVERIFY(hotkey.registered(HotKey::F9));
    QVERIFY(!hotkey.registered(HotKey::Pause));
}

void TestScriptEngine::endOfTheEventLoopStopsRunsAndReleasesKeys() {
    AutomationRig rig(std::make_shared<SteadyThreadClock>());
    QElapsedTimer sinceQuit;
    // The event loop ends while the run holds a key, with a long wait still ahead.
    QObject::connect(&rig.form, &TForm1::lineLogged, &rig.form, [&sinceQuit](const QString& line) {
        if (line.endsWith(QStringLiteral("键盘vk:0041H "))) {
            sinceQuit.start();
            QCoreApplication::quit();
        }
    });
    SetLines(rig, {QStringLiteral("按下键盘 |a|0"), QStringLiteral("无操作 ||10000")});
    // Clicks once the event loop is running, because a quit called before exec would have no
    // effect on it. The second timer ends the loop after 10 seconds if the key line does not come.
    QTimer::singleShot(0, rig.form.btnRun, &QPushButton::click);
    QTimer::singleShot(10000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    // The run has let go of the key and ended by the time the event loop has returned.
    QCOMPARE(rig.engine.runningCount(), 0);
    // Measured from the call of quit. The limit leaves room for the rest of the 20 ms hold but not
    // for the 10 second wait, so the run must have been stopped and not waited for.
    QVERIFY2(sinceQuit.elapsed() < 100, qPrintable(QString::number(sinceQuit.elapsed())));
    QCOMPARE(rig.input.texts(), (QStringList{"down 0x41", "up 0x41"}));
    QCOMPARE(rig.input.openInjectors(), 0);
    QVERIFY(!rig.log.contains(QStringLiteral("运行结束")));
}

// Runs the slots in the order of their declaration, which the last one depends on because it ends
// the event loop. A PinkeysApplication must exist already;
// logFailureGoesToTheErrorBoxAndTheRunGoesOn checks for it.
int RunScriptEngineTests(int argc, char** argv) {
    TestScriptEngine test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace pinkeys

#include "TestScriptEngine.moc"
