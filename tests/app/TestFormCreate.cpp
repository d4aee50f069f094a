/*
 * Checks the state FormCreate gives the main window, and what the global hot key does afterwards.
 * Each test points the app folder at a temporary one, builds a Fixture whose controls are set to
 * other values than expected, calls FormCreate, and reads back controls, log lines and hot key.
 * Marker files in that folder and the language flag choose the variant. The app folder override is
 * shared by the whole process, so it must be set before FormCreate and is cleared after each test.
 */
#include "AppTests.h"

#include "app/FormCreate.h"
#include "core/LogLine.h"
#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "keyconfig/PinSlots.h"
#include "platform/AppPaths.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeGlobalHotkey.h"
#include "platform/fake/FakeHidController.h"
#include "ui/DeviceListBinding.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace pinkeys {
namespace {

// Stands for the date in the expected lines, since the real one changes from build to build.
const QString kDateLine = QStringLiteral("<build date>");

void Touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// The texts of the logged lines, with the time stamp cut off and the build date replaced by kDateLine.
QStringList LoggedTexts(const QSignalSpy& spy, const FakeClock& clock) {
    // The length of a line with empty text is the length of the stamp, so the cut follows the log
    // format without repeating it here.
    const qsizetype stamp = FormatLogLine(clock.now(), {}).size();
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    QStringList texts;
    for (const QList<QVariant>& signal : spy) {
        const QString text = signal.at(0).toString().mid(stamp);
        texts << (date.match(text).hasMatch() ? kDateLine : text);
    }
    return texts;
}

// Asks the tab bar, not the page: a page of a window not yet shown is not visible, whatever its
// tab says.
bool TabShown(const TForm1& form, QWidget* page) {
    return form.PageControl1->isTabVisible(form.PageControl1->indexOf(page));
}

// A main window with a filled pin slot and the controls FormCreate sets moved away from their start.
struct Fixture {
    explicit Fixture(bool uiIsChinese)
        : eventLog(clock), form(uiIsChinese, eventLog), spy(&form, &TForm1::lineLogged) {
        // Start values that FormCreate has to change: slot 4 must be emptied, the pin index must
        // go from 0 to 2, and the page from 4 to 0. If they already had their final values, the
        // checks would pass without any work done.
        pinSlots.store(4, KeyConfigTemplate());
        form.cbbPIN->setCurrentIndex(0);
        form.PageControl1->setCurrentIndex(4);
    }
    // The order of these members matters: they are built from top to bottom, the event log takes
    // the clock, the form takes the log, and the spy watches the form. They are destroyed in
    // reverse.
    FakeClock clock;
    EventLog eventLog;
    TForm1 form;
    PinSlots pinSlots;
    FakeGlobalHotkey hotkey;
    QSignalSpy spy;
};

} // namespace

void TestFormCreate::cleanup() {
    // Done here and not at the end of each test, because a failed check returns from the test at
    // once and would leave the override for the next one.
    SetAppDirOverride({});
}

// The lines column fixes the order as well: "run script mode" comes before the date and "Product
// mode" after it, so with both markers the log reads run script mode, date, Product mode.
void TestFormCreate::startState_data() {
    QTest::addColumn<bool>("runsc");
    QTest::addColumn<bool>("key");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QStringList>("lines");
    const QString runsc = QStringLiteral("run script mode"), product = QStringLiteral("Product mode");
    QTest::newRow("no marker") << false << false << false << QStringList{kDateLine};
    QTest::newRow("RUNSC") << true << false << false << QStringList{runsc, kDateLine};
    QTest::newRow(".key") << false << true << false << QStringList{kDateLine, product};
    QTest::newRow("both") << true << true << false << QStringList{runsc, kDateLine, product};
    QTest::newRow("both, Chinese build") << true << true << true << QStringList{runsc, kDateLine, product};
    QTest::newRow("no marker, Chinese build") << false << false << true << QStringList{kDateLine};
}

void TestFormCreate::startState() {
    QFETCH(bool, runsc);
    QFETCH(bool, key);
    QFETCH(bool, chinese);
    QFETCH(QStringList, lines);

    QTemporaryDir appDir;
    if (runsc)
        Touch(appDir.filePath(QStringLiteral("RUNSC")));
    if (key)
        Touch(appDir.filePath(QStringLiteral(".key")));
    SetAppDirOverride(appDir.path());

    Fixture f(chinese);
    TForm1& form = f.form;
    FormCreate(form, f.pinSlots, f.hotkey);

    QCOMPARE(LoggedTexts(f.spy, f.clock), lines);
    QVERIFY(!f.pinSlots[4].filled());
    // isVisibleTo() tells whether a button would show along with the form; isVisible() would be
    // false for all of them, as the form is still hidden.
    for (QPushButton* button : {form.btnReboot, form.btnReadKeycode, form.btnSetdef})
        QCOMPARE(button->isVisibleTo(&form), key);
    for (QWidget* page : {form.tsabout, form.tsjoy, form.tsabsmouse, form.tsother})
        QVERIFY(!TabShown(form, page));
    for (QWidget* page : {form.TabSheet1, form.tsmk, form.tsmouse, form.tspi})
        QVERIFY(TabShown(form, page));
    // These two tabs depend on the language alone; neither marker file changes them.
    QCOMPARE(TabShown(form, form.TabSheet3), chinese);
    QCOMPARE(TabShown(form, form.tspc), chinese);
    QVERIFY(!form.btnDFU->isVisibleTo(&form));
    QCOMPARE(form.PageControl1->currentIndex(), 0);
    QCOMPARE(form.cbbPIN->currentIndex(), 2);
    QCOMPARE(form.cbbPIN->currentText(),
             chinese ? QStringLiteral("3 P15") : QStringLiteral("3 P15 FootSwitch"));
    QCOMPARE(form.windowTitle(), chinese ? QStringLiteral("TRV530") : QStringLiteral("ZENKO Config"));
    QVERIFY(f.hotkey.registered());

    // Unscaled here; test_app_screen checks the scaled desktops.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(form.edtScrW->text(), QString::number(screen.width()));
    QCOMPARE(form.edtScrH->text(), QString::number(screen.height()));

    // FormCreate only prepares the window. ShowMainWindow shows it, minimised in run script mode;
    // Qt counts a minimised window as visible, so both checks below can hold.
    QVERIFY(!form.isVisible());
    ShowMainWindow(form);
    QVERIFY(form.isVisible());
    QCOMPARE(form.isMinimized(), runsc);

    FormDestroy(f.hotkey);
    QVERIFY(!f.hotkey.registered());
}

void TestFormCreate::hotkeyFailureIsLoggedAndRestGoesOn() {
    QTemporaryDir appDir;
    SetAppDirOverride(appDir.path());
    Fixture f(false);
    // Makes the fake refuse the registration. The failure must only add a log line after the date;
    // the screen size, first page and title are still set.
    f.hotkey.registerResult = false;
    FormCreate(f.form, f.pinSlots, f.hotkey);

    QCOMPARE(LoggedTexts(f.spy, f.clock), (QStringList{kDateLine, QStringLiteral("Hot key register fail!")}));
    QVERIFY(!f.form.edtScrW->text().isEmpty());
    QCOMPARE(f.form.PageControl1->currentIndex(), 0);
    QCOMPARE(f.form.windowTitle(), QStringLiteral("ZENKO Config"));
}

void TestFormCreate::f9SendsIdentityRequest() {
    QTemporaryDir appDir;
    SetAppDirOverride(appDir.path());
    Fixture f(true);
    FakeHidController controller;
    DeviceSession session(controller, f.eventLog);
    DeviceListBinding deviceList(f.form, session);
    // The device list is the context of the connection, so the connection ends with it and the
    // handler can't be called on a destroyed list.
    QObject::connect(&f.hotkey, &GlobalHotkey::activated, &deviceList,
                     [&deviceList] { WndProcF9(deviceList); });
    FormCreate(f.form, f.pinSlots, f.hotkey);

    // No device listed: F9 still empties the device ID.
    f.form.edtDevid->setText(QStringLiteral("513"));
    f.hotkey.press();
    QVERIFY(f.form.edtDevid->text().isEmpty());

    FakeHidDevice* device = controller.plug();
    // The plugged device is listed through the event loop, so the test waits for the entry and
    // then for its ID.
    QTRY_COMPARE(f.form.DevListBox->count(), 1);
    QTRY_VERIFY(!f.form.edtDevid->text().isEmpty());
    // Drops what was sent while the device was being listed, so that the count below covers the
    // key press alone.
    device->clearWrittenReports();

    // The hot key must work while the window is minimised, and the last two checks make sure that
    // it neither shows nor restores it.
    f.form.setWindowState(Qt::WindowMinimized);
    f.hotkey.press();
    // Checked straight after the press, with no events handled in between: the old ID is emptied
    // before an answer can fill it again.
    QVERIFY(f.form.edtDevid->text().isEmpty());
    QCOMPARE(device->writtenReports().size(), std::size_t{1});
    const QByteArray report = device->writtenReports().front();
    // Only the first five bytes are compared; the test leaves the rest of the report open.
    QCOMPARE(report.left(5), QByteArray::fromHex("0022000022"));
    QVERIFY(!f.form.isVisible());
    QVERIFY(f.form.windowState() & Qt::WindowMinimized);
}

} // namespace pinkeys
