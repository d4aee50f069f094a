// The shipped program in run-script mode on a desktop (openbox under Xvfb, trayer as the tray, then
// without a tray): the window starts minimised and asks nothing until the user brings it back; that
// shows the password dialog, centred on the screen, never the window; a wrong password shows the
// message, the right one the window. Without a tray a refused prompt leaves the window minimised on the
// taskbar. Nothing here answers a box for the program: xdotool types as a user does.
#include "Xdotool.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestLockedWindow : public QObject {
    Q_OBJECT

private:
    QTemporaryDir appDir_;
    QTemporaryDir runtimeDir_;
    QTemporaryDir configDir_;
    QProcess windowManager_;
    QProcess trayer_;
    QProcess tool_;

    // The ids of the shown windows whose title is exactly `title`.
    static QString Shown(const QString& title) {
        return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QStringLiteral("^%1$").arg(title)});
    }
    // Runs a program and returns its standard output.
    static QString Output(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(20000);
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }
    // The numbers behind "=" of a property that xprop prints.
    static QList<int> Cardinals(const QStringList& arguments) {
        QList<int> numbers;
        for (const QString& number : Output(QStringLiteral("xprop"), arguments).section(u'=', 1).split(u','))
            numbers << number.trimmed().toInt();
        return numbers;
    }
    // Where the window manager shows the window and its frame.
    static QRect Frame(const QString& window) {
        const QString info = Output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        const auto field = [&info](const char* name) {
            const qsizetype at = info.indexOf(QString::fromLatin1(name));
            return at < 0 ? -1
                          : info.mid(at + qsizetype(qstrlen(name))).section(u'\n', 0, 0).trimmed().toInt();
        };
        const QList<int> extents =
            Cardinals({QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
        if (extents.size() != 4)
            return {};
        return QRect(field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"),
                     field("Height:"))
            .adjusted(-extents[0], -extents[2], extents[1], extents[3]);
    }
    // The password dialog is shown with its frame in the middle of the work area.
    static void VerifyPromptCentred() {
        const QString dialog = Shown(QStringLiteral("Password Dialog")).section(u'\n', 0, 0);
        QVERIFY(!dialog.isEmpty());
        const QList<int> area = Cardinals({QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
        QVERIFY(area.size() >= 4);
        const QPointF centre = QRectF(area[0], area[1], area[2], area[3]).center();
        QRect frame;
        QTRY_VERIFY_WITH_TIMEOUT((frame = Frame(dialog)).isValid(), 10000);
        // Settled: the window manager has placed the frame.
        QTest::qWait(300);
        frame = Frame(dialog);
        const QPointF offset = QRectF(frame).center() - centre;
        QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 is off the centre by %5,%6")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(offset.x())
                                .arg(offset.y())));
    }
    // The window manager keeps the main window minimised: its taskbar button is the way back.
    bool minimisedOnTheTaskbar() const {
        return Output(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), mainWindow(), QStringLiteral("WM_STATE")})
            .contains(QStringLiteral("Iconic"));
    }
    static void Type(const QString& text) {
        if (!text.isEmpty())
            QCOMPARE(QProcess::execute(
                         QStringLiteral("xdotool"),
                         {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}),
                     0);
        QCOMPARE(
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}),
            0);
    }
    QString mainWindow() const {
        return Xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^TRV530$")})
            .section(u'\n', 0, 0);
    }
    void restoreFromDesktop() {
        QCOMPARE(
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), mainWindow()}),
            0);
        QTRY_VERIFY_WITH_TIMEOUT(!Shown(QStringLiteral("Password Dialog")).isEmpty(), 20000);
        QVERIFY(Shown(QStringLiteral("TRV530")).isEmpty());
        VerifyPromptCentred();
    }
    void startTool() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir_.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        tool_.setProcessEnvironment(env);
        tool_.setProcessChannelMode(QProcess::ForwardedChannels);
        tool_.start(QStringLiteral(PINKEYS_BIN), {QStringLiteral("--app-dir"), appDir_.path()});
        QVERIFY(tool_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!mainWindow().isEmpty(), 20000);
    }
    static void Stop(QProcess& process) {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
    // A start in the minimised state is no restore: well past the moment the window manager has taken
    // the window on, nothing is asked and the window waits minimised.
    void verifyStartAsksNothing() {
        QTest::qWait(1500);
        QVERIFY(Shown(QStringLiteral("Password Dialog")).isEmpty());
        QVERIFY(Shown(QStringLiteral("TRV530")).isEmpty());
        QVERIFY(minimisedOnTheTaskbar());
    }

private slots:
    void initTestCase() {
        QFile::setPermissions(runtimeDir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile marker(appDir_.filePath(QStringLiteral("RUNSC")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();

        windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY2(windowManager_.waitForStarted(), "openbox is not installed");
        trayer_.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("bottom"),
                                                 QStringLiteral("--widthtype"), QStringLiteral("request")});
        QVERIFY2(trayer_.waitForStarted(), "trayer is not installed");
        QTest::qWait(1000);
        startTool();
    }

    void cleanupTestCase() {
        for (QProcess* process : {&tool_, &trayer_, &windowManager_})
            Stop(*process);
    }

    void startsMinimisedAndAsksNothing() { verifyStartAsksNothing(); }

    void wrongPasswordKeepsTheWindowHidden() {
        restoreFromDesktop();
        Type(QStringLiteral("000000"));
        QTRY_VERIFY_WITH_TIMEOUT(!Shown(QStringLiteral("USB按键配置软件")).isEmpty(), 20000); // "密码不正确"
        QVERIFY(Shown(QStringLiteral("TRV530")).isEmpty());
        Type(QString()); // OK on the message
        QTRY_VERIFY_WITH_TIMEOUT(Shown(QStringLiteral("USB按键配置软件")).isEmpty(), 20000);
        QTest::qWait(300);
        QVERIFY(Shown(QStringLiteral("TRV530")).isEmpty());
        QCOMPARE(tool_.state(), QProcess::Running);
    }

    // The window the lock hid comes back through the tray: a double-click on the icon asks again.
    void rightPasswordFromTheTrayShowsTheWindow() {
        const QString panel =
            Xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^panel$")})
                .section(u'\n', 0, 0);
        QVERIFY2(!panel.isEmpty(), "trayer's panel is not there");
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), panel});
        QVERIFY(info.waitForFinished(10000));
        const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
        const auto field = [&text](const char* name) {
            const qsizetype at = text.indexOf(QString::fromLatin1(name));
            return at < 0 ? -1
                          : text.mid(at + qsizetype(qstrlen(name))).section(u'\n', 0, 0).trimmed().toInt();
        };
        const int x = field("Absolute upper-left X:") + field("Width:") / 2;
        const int y = field("Absolute upper-left Y:") + field("Height:") / 2;
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x),
                                    QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"),
                                    QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("60"),
                                    QStringLiteral("1")}),
                 0);
        QTRY_VERIFY_WITH_TIMEOUT(!Shown(QStringLiteral("Password Dialog")).isEmpty(), 20000);
        QVERIFY(Shown(QStringLiteral("TRV530")).isEmpty());
        VerifyPromptCentred();
        Type(QStringLiteral(" 417205 "));
        QTRY_VERIFY_WITH_TIMEOUT(!Shown(QStringLiteral("TRV530")).isEmpty(), 20000);
        QVERIFY(Shown(QStringLiteral("Password Dialog")).isEmpty());
    }

    // Without a tray the taskbar button is the only way back: a refused prompt leaves the window
    // minimised there, and each restore from it asks again.
    void withoutTrayARefusedPromptKeepsTheTaskbarButton() {
        Stop(tool_);
        Stop(trayer_);
        startTool();
        verifyStartAsksNothing();
        for (const QString& refusal : {QStringLiteral("Escape"), QStringLiteral("wrong")}) {
            restoreFromDesktop();
            if (refusal == QStringLiteral("Escape")) {
                QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), refusal}), 0);
            } else {
                Type(QStringLiteral("1"));
                QTRY_VERIFY_WITH_TIMEOUT(!Shown(QStringLiteral("USB按键配置软件")).isEmpty(), 20000);
                Type(QString());
            }
            QTRY_VERIFY_WITH_TIMEOUT(Shown(QStringLiteral("Password Dialog")).isEmpty() &&
                                         Shown(QStringLiteral("USB按键配置软件")).isEmpty(),
                                     20000);
            QTRY_VERIFY_WITH_TIMEOUT(minimisedOnTheTaskbar(), 10000);
            QTest::qWait(500);
            QVERIFY(Shown(QStringLiteral("TRV530")).isEmpty());
            QVERIFY(Shown(QStringLiteral("Password Dialog")).isEmpty());
            QVERIFY(minimisedOnTheTaskbar());
        }
        QCOMPARE(tool_.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestLockedWindow)
#include "TestLockedWindow.moc"
