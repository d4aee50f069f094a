#include "AppTests.h"
#include "AutoAnswerProgram.h"

#include "app/PinkeysApplication.h"
#include "app/ProgramEntry.h"
#include "device/DeviceMaintenance.h"
#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "keyconfig/PinBatch.h"
#include "keyconfig/PinProgrammer.h"
#include "keyconfig/PinSlots.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeHidController.h"
#include "platform/fake/FakeInstanceGuard.h"
#include "platform/fake/ScriptedDialogs.h"
#include "ui/KeyConfigBinding.h"
#include "ui/MaintenanceBinding.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace pinkeys {
namespace {

using Kind = ScriptedDialogs::Kind;

std::function<void()> Thrower(const QString& what) {
    if (what == QStringLiteral("<int>"))
        return [] { throw 42; };
    return [what] { throw std::runtime_error(what.toStdString()); };
}

// The application object of this test program, with the error box replaced for one test.
struct ErrorBoxOfApp {
    explicit ErrorBoxOfApp(Dialogs& dialogs) : app(static_cast<PinkeysApplication*>(qApp)) {
        app->setErrorDialogs(&dialogs);
    }
    ~ErrorBoxOfApp() { app->setErrorDialogs(nullptr); }
    PinkeysApplication* app;
};

} // namespace

void TestProgramEntry::secondInstanceShowsMessageAndLeaves() {
    FakeInstanceGuard guard;
    guard.acquireResult = false;
    ScriptedDialogs dialogs;
    bool windowsMade = false;
    // The window is looked for only after the message box is closed.
    dialogs.onShow = [&guard](const ScriptedDialogs::Box&) { QVERIFY(guard.activatedTitles.isEmpty()); };

    const int exitCode = ProgramEntry(guard, dialogs, [&windowsMade] {
        windowsMade = true;
        return 0;
    });

    QCOMPARE(exitCode, -1);
    QVERIFY(!windowsMade);
    QCOMPARE(guard.acquiredNames, QStringList{QStringLiteral("ZENKO")});
    QCOMPARE(dialogs.boxes().size(), std::size_t{1});
    QCOMPARE(dialogs.boxes()[0].kind, Kind::Message);
    QCOMPARE(dialogs.boxes()[0].text, QStringLiteral("程序已运行 请双击桌面右下角图标打开"));
    QCOMPARE(guard.activatedTitles, QStringList{QStringLiteral("ZENKO配置软件")});
}

// The agent holds the lock: the box names it, its process and the way to stop it; there is no window to
// raise.
void TestProgramEntry::windowWhileTheAgentRunsSaysHowToStopIt() {
    FakeInstanceGuard guard;
    guard.acquireResult = false;
    guard.holderResult = {QStringLiteral("agent"), 4711};
    ScriptedDialogs dialogs;
    bool windowsMade = false;

    const int exitCode = ProgramEntry(guard, dialogs, [&windowsMade] {
        windowsMade = true;
        return 0;
    });

    QCOMPARE(exitCode, -1);
    QVERIFY(!windowsMade);
    QCOMPARE(dialogs.boxes().size(), std::size_t{1});
    QCOMPARE(dialogs.boxes()[0].kind, Kind::Message);
    QCOMPARE(dialogs.boxes()[0].text,
             QStringLiteral("pinkeys 后台代理正在运行（进程 4711），窗口不能同时运行。\n"
                            "请先停止它：systemctl --user stop pinkeys-agent.service\n"
                            "或：kill 4711"));
    QVERIFY(guard.activatedTitles.isEmpty());
}

void TestProgramEntry::firstInstanceRunsWindows() {
    FakeInstanceGuard guard;
    ScriptedDialogs dialogs;
    QCOMPARE(ProgramEntry(guard, dialogs, [] { return 0; }), 0);
    QCOMPARE(guard.acquiredNames, QStringList{QStringLiteral("ZENKO")});
    QVERIFY(guard.activatedTitles.isEmpty());
    QVERIFY(dialogs.boxes().empty());
}

void TestProgramEntry::exceptionFromStartIsShown_data() {
    QTest::addColumn<QString>("thrown");
    QTest::addColumn<QString>("shown");
    QTest::newRow("std::exception") << QStringLiteral("无法打开文件") << QStringLiteral("无法打开文件");
    QTest::newRow("not an exception") << QStringLiteral("<int>") << QString();
}

void TestProgramEntry::exceptionFromStartIsShown() {
    QFETCH(QString, thrown);
    QFETCH(QString, shown);
    FakeInstanceGuard guard;
    ScriptedDialogs dialogs;
    const auto thrower = Thrower(thrown);
    QCOMPARE(ProgramEntry(guard, dialogs,
                          [&thrower] {
                              thrower();
                              return 1;
                          }),
             0);
    QCOMPARE(dialogs.texts(Kind::Error), std::vector<QString>{shown});
}

void TestProgramEntry::exceptionInHandlerIsShownAndToolGoesOn_data() {
    exceptionFromStartIsShown_data();
}

// The handler is a timer's: an exception thrown below a widget's mouse or key delivery is caught the
// same way, but Qt's widget libraries, built without exception support, then lose the event copies
// they made, which the leak checker of this build would report.
void TestProgramEntry::exceptionInHandlerIsShownAndToolGoesOn() {
    QFETCH(QString, thrown);
    QFETCH(QString, shown);
    ScriptedDialogs dialogs;
    ErrorBoxOfApp errorBox(dialogs);

    QPushButton working(QStringLiteral("works"));
    QSignalSpy worked(&working, &QPushButton::clicked);
    working.show();
    QTimer::singleShot(0, &working, Thrower(thrown));
    QTRY_VERIFY(!dialogs.boxes().empty());
    QCOMPARE(dialogs.texts(Kind::Error), std::vector<QString>{shown});

    // The event loop and later events go on: another timer fires and a click is handled.
    bool timerFired = false;
    QTimer::singleShot(0, &working, [&timerFired] { timerFired = true; });
    QTRY_VERIFY(timerFired);
    QTest::mouseClick(&working, Qt::LeftButton);
    QCOMPARE(worked.count(), 1);
    QCOMPARE(dialogs.boxes().size(), std::size_t{1});
}

// A typed number that does not convert ends the click of Button1 with the standard conversion error in
// the error box; the window goes on taking clicks.
void TestProgramEntry::conversionErrorOfAClickIsShown() {
    ScriptedDialogs dialogs;
    ErrorBoxOfApp errorBox(dialogs);
    FakeClock clock;
    EventLog eventLog(clock);
    TForm1 form(true, eventLog);
    FakeHidController controller;
    DeviceSession session(controller, eventLog);
    PinSlots pinSlots;
    PinProgrammer programmer(session, eventLog, pinSlots);
    PinBatch batch(session, eventLog, pinSlots, clock);
    KeyConfigBinding keyConfig(form, programmer, batch, dialogs);
    form.show();
    form.cbbPIN->hide();
    form.edtIRcode->setText(QStringLiteral("ZZ"));

    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QTRY_COMPARE(dialogs.texts(Kind::Error),
                 std::vector<QString>{QStringLiteral("'0xZZ' is not a valid integer value.")});

    QCOMPARE(pinSlots[2].length, 0);

    // On the batch page a click stores the selected pin's template.
    form.edtIRcode->setText(QStringLiteral("1F"));
    form.PageControl1->setCurrentIndex(9);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(pinSlots[2].length, 64);
    QCOMPARE(dialogs.texts(Kind::Error).size(), std::size_t{1});
}

// The LED button with a pin text that does not convert: the error box, nothing sent, and the next
// click with a good text goes through.
void TestProgramEntry::ledConversionErrorIsShown() {
    ScriptedDialogs dialogs;
    ErrorBoxOfApp errorBox(dialogs);
    FakeClock clock;
    EventLog eventLog(clock);
    TForm1 form(true, eventLog);
    FakeHidController controller;
    DeviceSession session(controller, eventLog);
    DeviceMaintenance maintenance(session, eventLog);
    MaintenanceBinding maintenanceBinding(form, maintenance);
    FakeHidDevice* device = controller.plug();
    for (int i = 0; i < 20; ++i) // the device changes and the identity request
        QCoreApplication::processEvents();
    device->clearWrittenReports();

    form.edtpin->setText(QStringLiteral("a"));
    form.Button4->click();
    QTRY_COMPARE(dialogs.texts(Kind::Error),
                 std::vector<QString>{QStringLiteral("'a' is not a valid integer value.")});
    QVERIFY(device->writtenReports().empty());

    form.edtpin->setText(QStringLiteral("12"));
    form.Button4->click();
    QCOMPARE(device->writtenReports().size(), std::size_t{1});
    QCOMPARE(device->writtenReports()[0].left(5), QByteArray::fromHex("00300C0022"));
    QCOMPARE(dialogs.texts(Kind::Error).size(), std::size_t{1});
}

// The start of the Chinese window paints with the regular faces only and decodes no image: "设置键值"
// is bold without the bold CJK face, the window icon is pixels of the program, and the group box
// frames are read when they are first drawn. Each of these took megabytes and milliseconds from the
// start when it came back.
void TestProgramEntry::firstPaintNeedsNoImageDecoderNorBoldFace() {
    QTemporaryDir runtime;
    QTemporaryDir appDir;
    // The Chinese window, whatever the locale of the test.
    QProcessEnvironment chinese;
    chinese.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    AutoAnswerProgram program(runtime.path(), appDir.path(), appDir.filePath(QStringLiteral("pinkeys.log")),
                              chinese);
    const QByteArray marker = "window: first paint with ";
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT((errors += program.readAllStandardError()).contains(marker) ||
                                 program.state() == QProcess::NotRunning,
                             60000);
    const qsizetype at = errors.indexOf(marker);
    QVERIFY2(at >= 0, errors.constData());
    const QStringList loaded =
        QString::fromLocal8Bit(errors.mid(at + marker.size()).split('\n').value(0)).split(QLatin1Char(' '));
    // The Chinese captions are drawn: a CJK face is loaded.
    QVERIFY2(!loaded.filter(QStringLiteral("CJK")).isEmpty(), qPrintable(loaded.join(QLatin1Char(' '))));
    QVERIFY2(loaded.filter(QStringLiteral("Bold")).isEmpty(), qPrintable(loaded.join(QLatin1Char(' '))));
    QVERIFY2(loaded.filter(QStringLiteral("libq")).isEmpty(), qPrintable(loaded.join(QLatin1Char(' '))));
}

} // namespace pinkeys
