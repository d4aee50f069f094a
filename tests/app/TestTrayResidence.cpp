/*
 * Runs the main window, the password dialog and the tray residence against a fake tray icon and
 * checks when the window is shown, hidden, covered or locked. The tray tests build a TrayRig on a
 * FakeTrayIcon, switch run-script mode on if the lock matters, call start() and then act by a
 * double-click or a change of window state. A WhenShown callback answers the password dialog and
 * has to exist before the restore that opens it, because most checks follow directly after the
 * double-click returns. The cover and the dialog's layout are tested without the rig.
 */
#include "AppTests.h"
#include "TrayTestSupport.h"

#include "app/CompositionRoot.h"
#include "app/LockCover.h"
#include "device/EventLog.h"
#include "platform/fake/FakeTrayIcon.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTabWidget>
#include <QTest>

namespace pinkeys {
namespace {

// Expected once for each refused password; a dismissed dialog adds no message.
const QString kWrong = QStringLiteral("密码不正确");

// The first two ways submit the typed text, the other three dismiss the dialog. The data rows pair
// each dismissal with the right password, so that a dialog which unlocks on any closing would be
// caught.
enum class Close { OkButton, EnterKey, CancelButton, EscKey, CloseCommand };

// Types `text` into the open password dialog and closes it the given way.
void Answer(TPasswordDlg& dlg, const QString& text, Close close) {
    // Set directly instead of typed: as key presses, the tab in one data row would move the focus
    // and the line end in another would submit the dialog.
    dlg.Password->setText(text);
    switch (close) {
    case Close::OkButton:
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        break;
    case Close::EnterKey:
        // The key goes to the edit field, not to a button. A Qt dialog hands such a Return to its
        // default button, which passwordDialogLayout checks is OK.
        QTest::keyClick(dlg.Password, Qt::Key_Return);
        break;
    case Close::CancelButton:
        QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
        break;
    case Close::EscKey:
        QTest::keyClick(dlg.Password, Qt::Key_Escape);
        break;
    case Close::CloseCommand:
        dlg.close();
        break;
    }
}

// Minimises the shown window as its minimise button does, and lets the tool react.
void Minimise(TForm1& form) {
    // Only the minimised flag is added, so a maximised window keeps that state for the later
    // restore.
    form.setWindowState(form.windowState() | Qt::WindowMinimized);
    QCoreApplication::processEvents();
}

// A restore from the taskbar or the window manager of a minimised window: the window state changes.
void DesktopRestore(TForm1& form) {
    form.setWindowState(form.windowState() & ~Qt::WindowMinimized);
    QCoreApplication::processEvents();
}

} // namespace

// Run-script mode is not switched on here, so the whole way into the tray and back must pass
// without the password dialog.
void TestTrayResidence::iconFromStartAndMinimiseToTray() {
    FakeTrayIcon tray;
    TrayRig rig(tray);
    rig.start();
    QVERIFY(tray.shown());
    // The application's own icon, drawn from its SVG.
    const QImage icon = tray.icon().pixmap(32).toImage();
    // Two null images compare equal, so without this check the next line would also pass with no
    // icon at all.
    QVERIFY(!icon.isNull());
    QCOMPARE(icon, AppIcon().pixmap(32).toImage());

    // Page 2 is neither the first page nor page 4, to which an unlock switches. Finding it again
    // after the restore shows that a plain restore leaves the page alone.
    rig.form.PageControl1->setCurrentIndex(2);
    Minimise(rig.form);
    QTRY_VERIFY(!rig.form.isVisible());
    QVERIFY(rig.residence.inTray());
    QVERIFY(tray.shown());

    tray.doubleClick();
    QVERIFY(rig.form.isVisible());
    QVERIFY(!rig.form.isMinimized());
    QVERIFY(!rig.residence.inTray());
    QCOMPARE(rig.form.PageControl1->currentIndex(), 2);

    // Shown already: the double-click asks nothing and changes nothing.
    tray.doubleClick();
    QVERIFY(rig.form.isVisible());
    QCOMPARE(rig.form.PageControl1->currentIndex(), 2);
    QVERIFY(!rig.passwordDlg.isVisible());
    QCOMPARE(rig.messageCount(), 0);
    QVERIFY(rig.log.isEmpty());
}

// With no tray to click, a hidden window could not be brought back. It must therefore stay visible
// in Qt's sense, which a minimised window is, and not count as being in the tray.
void TestTrayResidence::withoutTrayHostMinimiseKeepsTheWayBack() {
    FakeTrayIcon tray;
    tray.hostPresent = false;
    TrayRig rig(tray);
    rig.start();
    // Two rounds, yet the log is expected to hold one line at the end: the notice comes with the
    // first minimise and is not repeated.
    for (int round = 0; round < 2; ++round) {
        Minimise(rig.form);
        // Another pass of the event loop, so that a hide that was merely queued would show up in
        // the checks below.
        QCoreApplication::processEvents();
        QVERIFY(rig.form.isVisible());
        QVERIFY(rig.form.isMinimized());
        QVERIFY(!rig.residence.inTray());
        DesktopRestore(rig.form);
        QTRY_VERIFY(!rig.form.isMinimized());
        QVERIFY(rig.form.isVisible());
    }
    QCOMPARE(rig.log, QStringList{QStringLiteral("桌面没有系统托盘，窗口最小化到任务栏")});
}

void TestTrayResidence::hiddenWindowStaysHidden() {
    FakeTrayIcon tray;
    TrayRig rig(tray);
    rig.start();
    // Hidden without being minimised (as while the screen picker runs).
    rig.form.hide();
    // The window was never minimised, so the double-click must not mistake its hidden state for a
    // stay in the tray.
    tray.doubleClick();
    QVERIFY(!rig.form.isVisible());
}

// Blanks are cut at the ends only: "  417205 " becomes 417205 and unlocks, while "4172 05" keeps
// its blank and is refused. The two flags are separate columns because a dismissed dialog neither
// unlocks nor brings a message.
void TestTrayResidence::passwordDecidesTheRestore_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Close>("close");
    QTest::addColumn<bool>("unlocks");
    QTest::addColumn<bool>("wrongMessage");
    QTest::newRow("right, blanks around, Enter")
        << QStringLiteral("  417205 ") << Close::EnterKey << true << false;
    QTest::newRow("right, tab before, OK") << QStringLiteral("\t417205") << Close::OkButton << true << false;
    // Cutting white space alone would stop at the last character, which is a control character but
    // no blank, and leave the line end in front of it. The row passes only if control characters
    // are cut as well.
    QTest::newRow("right, control characters after")
        << QStringLiteral("417205\r\n\x01") << Close::OkButton << true << false;
    QTest::newRow("blank inside") << QStringLiteral("4172 05") << Close::OkButton << false << true;
    QTest::newRow("extra digit at the end") << QStringLiteral("4172050") << Close::EnterKey << false << true;
    QTest::newRow("extra character in front")
        << QStringLiteral("x417205") << Close::OkButton << false << true;
    // Submitting an empty field counts as a wrong password, not as a cancel, so the message is
    // expected.
    QTest::newRow("empty") << QString() << Close::OkButton << false << true;
    QTest::newRow("Cancel") << QStringLiteral("417205") << Close::CancelButton << false << false;
    QTest::newRow("Esc") << QStringLiteral("417205") << Close::EscKey << false << false;
    QTest::newRow("closed") << QStringLiteral("417205") << Close::CloseCommand << false << false;
}

void TestTrayResidence::passwordDecidesTheRestore() {
    QFETCH(QString, typed);
    QFETCH(Close, close);
    QFETCH(bool, unlocks);
    QFETCH(bool, wrongMessage);

    FakeTrayIcon tray;
    TrayRig rig(tray);
    rig.setRunScriptMode(true);
    rig.start();
    QVERIFY(rig.form.isMinimized());
    QVERIFY(rig.residence.locked());
    rig.form.PageControl1->setCurrentIndex(1);

    bool asked = false;
    WhenShown answer(rig.passwordDlg, [&] {
        asked = true;
        // The window started minimised, which Qt still calls visible. By the time the dialog is up
        // it must really be hidden.
        QVERIFY(!rig.form.isVisible());
        QVERIFY(rig.passwordDlg.Password->text().isEmpty());
        QCOMPARE(rig.passwordDlg.focusWidget(), rig.passwordDlg.Password);
        Answer(rig.passwordDlg, typed, close);
    });
    tray.doubleClick();

    // Without this check the rows that expect a hidden window would pass even if the dialog had
    // never opened.
    QVERIFY(asked);
    QVERIFY(!rig.passwordDlg.isVisible());
    QCOMPARE(rig.form.isVisible(), unlocks);
    QCOMPARE(rig.residence.locked(), !unlocks);
    // Page 1 was chosen before the restore, so 4 can only come from the unlock, and 1 shows that a
    // refused or dismissed dialog left the page as it was.
    QCOMPARE(rig.form.PageControl1->currentIndex(), unlocks ? 4 : 1);
    QCOMPARE(rig.dialogs.texts(ScriptedDialogs::Kind::Message),
             wrongMessage ? std::vector<QString>{kWrong} : std::vector<QString>{});
    // A minimised window also counts as visible, so the visibility check above would miss an
    // unlock that leaves it minimised. For rows that stay locked this line asks nothing.
    QVERIFY(!rig.form.isMinimized() || !unlocks);
    // The typed text is not kept.
    QVERIFY(rig.passwordDlg.Password->text().isEmpty());
}

void TestTrayResidence::everyRestoreAsksAgain() {
    FakeTrayIcon tray;
    TrayRig rig(tray);
    rig.setRunScriptMode(true);
    rig.start();

    const QStringList answers = {QStringLiteral("999999"), QStringLiteral("417205"),
                                 QStringLiteral("417205")};
    QStringList fieldsAtOpen;
    for (const QString& typed : answers) {
        WhenShown answer(rig.passwordDlg, [&] {
            fieldsAtOpen << rig.passwordDlg.Password->text();
            Answer(rig.passwordDlg, typed, Close::OkButton);
        });
        // True in the third round only. The first round starts minimised and the second follows
        // the refused 999999 with the window still hidden; the third follows an unlock, so the
        // window has to go back to the tray and lock again first.
        if (rig.form.isVisible() && !rig.form.isMinimized()) {
            // After an unlock: minimise to the tray, then restore.
            rig.form.PageControl1->setCurrentIndex(0);
            Minimise(rig.form);
            QTRY_VERIFY(!rig.form.isVisible());
            QVERIFY(rig.residence.locked());
        }
        tray.doubleClick();
        QVERIFY(answer.done());
    }
    // One entry for each opening, all empty: neither the refused text nor the accepted one is left
    // in the field for the next person.
    QCOMPARE(fieldsAtOpen, (QStringList{QString(), QString(), QString()}));
    QVERIFY(rig.form.isVisible());
    QCOMPARE(rig.form.PageControl1->currentIndex(), 4);
    QCOMPARE(rig.messageCount(), 1);

    // A double-click while the window is shown asks too, and a wrong answer hides it.
    WhenShown answer(rig.passwordDlg, [&] { Answer(rig.passwordDlg, QStringLiteral("1"), Close::OkButton); });
    tray.doubleClick();
    QVERIFY(answer.done());
    QVERIFY(!rig.form.isVisible());
    QCOMPARE(rig.messageCount(), 2);
}

void TestTrayResidence::desktopRestoreGoesThroughTheLock() {
    FakeTrayIcon tray;
    TrayRig rig(tray);
    rig.setRunScriptMode(true);
    rig.start();
    // The locked window starts with a way back that does not use the tray icon, and this test
    // takes that way.
    QVERIFY(rig.form.isVisible() && rig.form.isMinimized());

    // The window shows nothing but the cover whenever it is mapped before the password.
    bool uncoveredWhileShown = false;
    WhenShown answer(rig.passwordDlg, [&] {
        // Read inside the callback, because only at that moment is the dialog open; after it
        // closes the window's state says nothing about what was on screen during the question.
        uncoveredWhileShown = rig.form.isVisible();
        Answer(rig.passwordDlg, QString(), Close::EscKey);
    });
    DesktopRestore(rig.form);
    // The window must be gone at once, while the dialog is waited for on the next line because it
    // may open in a later turn of the event loop.
    QVERIFY(!rig.form.isVisible());
    QTRY_VERIFY(answer.done());
    QVERIFY(!uncoveredWhileShown);
    QVERIFY(!rig.form.isVisible());
    QVERIFY(rig.residence.locked());
    QCOMPARE(rig.messageCount(), 0);
}

// However the locked window gets mapped (another client, a restore before the lock hides it again),
// it shows nothing and takes no input.
void TestTrayResidence::coverHidesAndBlocksTheWindow() {
    FakeClock clock;
    EventLog eventLog(clock);
    TForm1 form(true, eventLog);
    // The form is the parent and deletes the cover, so the test does not.
    auto* cover = new LockCover(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.edtInput->setFocus();
    cover->cover();
    QVERIFY(cover->covering());
    QCOMPARE(cover->geometry(), form.rect());

    // Nothing of the window is drawn: one colour all over.
    const QImage image = form.grab().toImage();
    const QRgb first = image.pixel(0, 0);
    bool uniform = true;
    // One pixel in every 5 by 5 block is compared with the corner, so a plain patch of at least
    // that size in another colour cannot slip between the samples.
    for (int y = 0; y < image.height() && uniform; y += 5)
        for (int x = 0; x < image.width() && uniform; x += 5)
            uniform = image.pixel(x, y) == first;
    QVERIFY(uniform);

    // Clicks and Tab reach no control.
    QSignalSpy clicked(form.Button1, &QPushButton::clicked);
    // The click is sent to the cover itself, at the spot above Button1. The form's coordinates fit
    // the cover because both have the same origin and size, as checked above.
    QTest::mouseClick(cover, Qt::LeftButton, {}, form.Button1->mapTo(&form, QPoint(5, 5)));
    QCOMPARE(clicked.count(), 0);
    QTest::keyClick(&form, Qt::Key_Tab);
    QTest::keyClick(&form, Qt::Key_Backtab);
    QCOMPARE(form.focusWidget(), cover);

    // A resized window stays covered.
    form.resize(form.width() + 40, form.height() + 30);
    QCoreApplication::processEvents();
    QCOMPARE(cover->geometry(), form.rect());

    // Uncovered, the control that had the focus has it again.
    cover->uncover();
    QVERIFY(!cover->covering());
    QCOMPARE(form.focusWidget(), form.edtInput);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // The same spy that counted 0 under the cover now counts 1, which shows that the cover stopped
    // the earlier click and not a button that never reacts.
    QCOMPARE(clicked.count(), 1);
}

void TestTrayResidence::leavingRunScriptModeBringsTheWindowBack() {
    FakeTrayIcon tray;
    TrayRig rig(tray);
    rig.setRunScriptMode(true);
    rig.start();
    WhenShown answer(rig.passwordDlg, [&] { Answer(rig.passwordDlg, QStringLiteral("0"), Close::OkButton); });
    tray.doubleClick();
    QVERIFY(answer.done());
    QVERIFY(!rig.form.isVisible());

    // The window was locked away in run-script mode. The mode at the time of the restore decides,
    // so switching it off is enough to get the window back without a question, and the message
    // count stays at the 1 from the refused answer.
    rig.setRunScriptMode(false);
    tray.doubleClick();
    QVERIFY(!rig.passwordDlg.isVisible());
    QVERIFY(rig.form.isVisible());
    QVERIFY(!rig.residence.locked());
    QCOMPARE(rig.messageCount(), 1);
}

void TestTrayResidence::onlyTheMainWindowEndsTheProgram() {
    FakeTrayIcon tray;
    TrayRig rig(tray);
    rig.setRunScriptMode(true);
    rig.start();
    // The password dialog closed while the window is in the tray: the program goes on.
    WhenShown answer(rig.passwordDlg, [&] { Answer(rig.passwordDlg, QString(), Close::CloseCommand); });
    QTimer::singleShot(0, &tray, &FakeTrayIcon::doubleClick);
    QTimer::singleShot(300, qApp, [] { QCoreApplication::exit(5); });
    // Qt by default ends the event loop with 0 when the last visible window closes, and here the
    // dialog is that window. Getting 5 shows that the loop ran on until the timer.
    QCOMPARE(QCoreApplication::exec(), 5);
    QVERIFY(answer.done());

    rig.setRunScriptMode(false);
    tray.doubleClick();
    QVERIFY(rig.form.isVisible());
    QTimer::singleShot(0, &rig.form, [&rig] { rig.form.close(); });
    // A fallback that ends the loop if closing the main window does not; the 0 expected below then
    // becomes 7 and the test fails instead of hanging.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(7); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

void TestTrayResidence::passwordDialogLayout() {
    TPasswordDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Password Dialog"));
    QCOMPARE(dlg.objectName(), QStringLiteral("PasswordDlg"));
    QCOMPARE(dlg.Label1->text(), QStringLiteral("Enter password:"));
    QCOMPARE(dlg.OKBtn->text(), QStringLiteral("OK"));
    QCOMPARE(dlg.CancelBtn->text(), QStringLiteral("Cancel"));
    QVERIFY(dlg.OKBtn->isDefault());
    QCOMPARE(dlg.Password->echoMode(), QLineEdit::Password);
    // The masking character comes from the widget style and differs between styles, so it is
    // checked apart from the echo mode.
    QCOMPARE(dlg.Password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, dlg.Password),
             int('*'));
    QCOMPARE(dlg.Label1->pos(), QPoint(8, 9));
    QCOMPARE(dlg.Password->pos(), QPoint(8, 27));
    QCOMPARE(dlg.Password->width(), 217);
    QCOMPARE(dlg.OKBtn->x(), 70);
    QCOMPARE(dlg.CancelBtn->x(), 150);
    QCOMPARE(dlg.OKBtn->y(), dlg.CancelBtn->y());
    // The button row and the dialog's height have only a lower bound, unlike the fixed x positions
    // and widths, so they may move down but not up.
    QVERIFY(dlg.OKBtn->y() >= 59);
    QCOMPARE(dlg.width(), 233);
    QVERIFY(dlg.height() >= 93);
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(dlg.minimumSize(), dlg.maximumSize());

    // Shown centred on the screen.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Whole pixels cannot always centre exactly. Leaving the frame aside, a width of 233 on a 1920
    // pixel screen leaves 843.5 on each side, so starting at 843 or 844 is equally right.
    QVERIFY(qAbs(dlg.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(dlg.frameGeometry().center().y() - screen.center().y()) <= 1);
    dlg.reject();
}

} // namespace pinkeys
