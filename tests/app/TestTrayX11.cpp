// The tray on a real X display, as a user meets it: openbox manages the windows, trayer is the tray,
// xdotool moves the mouse and types. The tool's side is the real tray icon, main window, password dialog
// and tray residence.
#include "TrayTestSupport.h"

#include "platform/linux/qt/QtTrayIcon.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>

namespace pinkeys {
namespace {

bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return false;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool Xdotool(const QStringList& arguments) {
    return Run(QStringLiteral("xdotool"), arguments);
}

QString WindowId(const QWidget& widget) {
    return QString::number(widget.winId());
}

// What the X server says of the window: shown on the screen or not.
bool Viewable(const QWidget& widget) {
    QString info;
    return Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), WindowId(widget)}, &info) &&
           info.contains(QStringLiteral("IsViewable"));
}

// A double-click on the tray icon with `button` (1 left, 2 middle, 3 right).
bool DoubleClickIcon(const QtTrayIcon& tray, int button) {
    const QPoint centre = tray.geometry().center();
    return Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
                    QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                    QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("60"),
                    QString::number(button)});
}

} // namespace

class TestTrayX11 : public QObject {
    Q_OBJECT

private:
    QProcess windowManager_;
    QProcess trayer_;

    void startTrayer() {
        if (trayer_.state() != QProcess::NotRunning)
            return;
        trayer_.start(QStringLiteral("trayer"),
                      {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                       QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                       QStringLiteral("--height"), QStringLiteral("32"), QStringLiteral("--SetDockType"),
                       QStringLiteral("true")});
        QVERIFY(trayer_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 20000);
    }

    // Minimises the window as its minimise button does: the window manager iconifies it.
    static void minimise(TForm1& form) {
        QVERIFY(Xdotool({QStringLiteral("windowminimize"), WindowId(form)}));
        QTRY_VERIFY_WITH_TIMEOUT(form.isMinimized() || !form.isVisible(), 10000);
    }

    // The icon is in the tray and has its final place (the tray lays its icons out again when one goes).
    static void waitForIcon(const QtTrayIcon& tray) {
        QTRY_VERIFY_WITH_TIMEOUT(!tray.geometry().isEmpty(), 10000);
        QRect place;
        do {
            place = tray.geometry();
            QTest::qWait(300);
        } while (tray.geometry() != place);
    }

    // The dialog has the keyboard, as after a click into it.
    static void focus(QWidget& dialog) {
        QVERIFY(Xdotool({QStringLiteral("windowactivate"), WindowId(dialog)}));
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }

    static void showShown(TrayRig& rig) {
        rig.start();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.form));
        QTRY_VERIFY(Viewable(rig.form));
    }

private slots:
    void initTestCase() {
        windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY2(windowManager_.waitForStarted(), "openbox is not installed");
        QString root;
        QTRY_VERIFY_WITH_TIMEOUT(Run(QStringLiteral("xprop"),
                                     {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                                     &root) &&
                                     root.contains(QStringLiteral("window id")),
                                 20000);
    }

    void cleanupTestCase() {
        for (QProcess* process : {&trayer_, &windowManager_}) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
    }

    void withoutTrayHostMinimiseKeepsTheWayBack() {
        QtTrayIcon tray;
        QVERIFY(!tray.hostAvailable());
        TrayRig rig(tray);
        showShown(rig);

        minimise(rig.form);
        QTRY_VERIFY(!Viewable(rig.form));
        QCoreApplication::processEvents();
        QVERIFY(rig.form.isVisible());
        QVERIFY(!rig.residence.inTray());
        QCOMPARE(rig.log, QStringList{QStringLiteral("桌面没有系统托盘，窗口最小化到任务栏")});

        // The way back: the desktop activates the minimised window (its taskbar button).
        QVERIFY(Xdotool({QStringLiteral("windowactivate"), WindowId(rig.form)}));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.form.isMinimized() && Viewable(rig.form), 10000);
    }

    void minimiseToTrayAndDoubleClickBack_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("left") << 1;
        QTest::newRow("right") << 3;
        QTest::newRow("middle") << 2;
    }
    void minimiseToTrayAndDoubleClickBack() {
        QFETCH(int, button);
        startTrayer();
        QtTrayIcon tray;
        TrayRig rig(tray);
        showShown(rig);
        waitForIcon(tray);

        minimise(rig.form);
        QTRY_VERIFY(!rig.form.isVisible());
        QTRY_VERIFY(!Viewable(rig.form));
        QVERIFY(rig.residence.inTray());
        QVERIFY(!tray.geometry().isEmpty()); // the icon stays

        QVERIFY(DoubleClickIcon(tray, button));
        QTRY_VERIFY_WITH_TIMEOUT(rig.form.isVisible() && !rig.form.isMinimized(), 10000);
        QTRY_VERIFY(Viewable(rig.form));
        QVERIFY(!rig.passwordDlg.isVisible());
    }

    void runScriptModeAsksForThePassword() {
        startTrayer();
        QtTrayIcon tray;
        TrayRig rig(tray);
        rig.setRunScriptMode(true);
        rig.start();
        waitForIcon(tray);
        rig.form.PageControl1->setCurrentIndex(0);
        const auto typeInto = [&rig](const QString& text, const QString& key) {
            return [&rig, text, key] {
                focus(rig.passwordDlg);
                QVERIFY(rig.passwordDlg.Password->text().isEmpty());
                QVERIFY(!Viewable(rig.form));
                if (!text.isEmpty())
                    QVERIFY(Xdotool(
                        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}));
                QVERIFY(Xdotool({QStringLiteral("key"), key}));
            };
        };

        // A wrong password: the message, the window stays hidden.
        {
            WhenShown answer(rig.passwordDlg, typeInto(QStringLiteral("123456"), QStringLiteral("Return")));
            QVERIFY(DoubleClickIcon(tray, 1));
            QTRY_VERIFY_WITH_TIMEOUT(rig.messageCount() == 1, 20000);
            QVERIFY(!rig.form.isVisible());
        }
        // Cancel with Esc: hidden, no message.
        {
            WhenShown answer(rig.passwordDlg, typeInto(QStringLiteral("417205"), QStringLiteral("Escape")));
            QVERIFY(DoubleClickIcon(tray, 3));
            QTRY_VERIFY_WITH_TIMEOUT(answer.done() && !rig.passwordDlg.isVisible(), 20000);
            QVERIFY(!rig.form.isVisible());
            QCOMPARE(rig.messageCount(), 1);
        }
        // The right one with blanks around it: shown on page 4.
        {
            WhenShown answer(rig.passwordDlg,
                             typeInto(QStringLiteral("  417205 "), QStringLiteral("Return")));
            QVERIFY(DoubleClickIcon(tray, 1));
            QTRY_VERIFY_WITH_TIMEOUT(rig.form.isVisible(), 20000);
            QCOMPARE(rig.form.PageControl1->currentIndex(), 4);
            QTRY_VERIFY(Viewable(rig.form));
            QVERIFY(!rig.residence.locked());
        }
        QCOMPARE(rig.dialogs.texts(ScriptedDialogs::Kind::Message),
                 std::vector<QString>{QStringLiteral("密码不正确")});
    }

    // Run-script mode starts minimised with a taskbar button: the desktop bringing that window back
    // is a restore like the tray's, and asks for the password before anything is shown.
    void desktopRestoreAsksForThePassword() {
        startTrayer();
        QtTrayIcon tray;
        TrayRig rig(tray);
        rig.setRunScriptMode(true);
        rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(!Viewable(rig.form) && rig.form.isMinimized(), 10000);

        WhenShown answer(rig.passwordDlg, [&rig] {
            focus(rig.passwordDlg);
            QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        });
        QVERIFY(Xdotool({QStringLiteral("windowactivate"), WindowId(rig.form)}));
        QTRY_VERIFY_WITH_TIMEOUT(answer.done() && !rig.passwordDlg.isVisible(), 20000);
        QVERIFY(!rig.form.isVisible());
        QTRY_VERIFY(!Viewable(rig.form));
        QVERIFY(rig.residence.locked());
        QCOMPARE(rig.messageCount(), 0);
    }
};

} // namespace pinkeys

QTEST_MAIN(pinkeys::TestTrayX11)
#include "TestTrayX11.moc"
