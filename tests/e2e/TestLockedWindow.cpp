// The shipped program in run-script mode on a desktop (openbox under Xvfb, trayer as the tray): the
// window starts minimised, and bringing it back from the desktop shows the password dialog, never the
// window; a wrong password shows the message, the right one the window. Nothing here answers a box for
// the program: xdotool types as a user does.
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
    static void Type(const QString& text) {
        if (!text.isEmpty())
            QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                       {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}),
                     0);
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}), 0);
    }
    QString mainWindow() const {
        return Xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^TRV530$")})
            .section(u'\n', 0, 0);
    }
    void restoreFromDesktop() {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), mainWindow()}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!Shown(QStringLiteral("Password Dialog")).isEmpty(), 20000);
        QVERIFY(Shown(QStringLiteral("TRV530")).isEmpty());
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

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir_.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        tool_.setProcessEnvironment(env);
        tool_.setProcessChannelMode(QProcess::ForwardedChannels);
        tool_.start(QStringLiteral(PINKEYS_BIN), {QStringLiteral("--app-dir"), appDir_.path()});
        QVERIFY(tool_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!mainWindow().isEmpty(), 20000);
        QTest::qWait(500);
        QVERIFY(Shown(QStringLiteral("TRV530")).isEmpty()); // started minimised
    }

    void cleanupTestCase() {
        for (QProcess* process : {&tool_, &trayer_, &windowManager_}) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
    }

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
        const QString panel = Xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^panel$")})
                                  .section(u'\n', 0, 0);
        QVERIFY2(!panel.isEmpty(), "trayer's panel is not there");
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), panel});
        QVERIFY(info.waitForFinished(10000));
        const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
        const auto field = [&text](const char* name) {
            const qsizetype at = text.indexOf(QString::fromLatin1(name));
            return at < 0 ? -1 : text.mid(at + qsizetype(qstrlen(name))).section(u'\n', 0, 0).trimmed().toInt();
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
        Type(QStringLiteral(" 417205 "));
        QTRY_VERIFY_WITH_TIMEOUT(!Shown(QStringLiteral("TRV530")).isEmpty(), 20000);
        QVERIFY(Shown(QStringLiteral("Password Dialog")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLockedWindow)
#include "TestLockedWindow.moc"
