// A second start of the shipped program on a desktop (openbox under Xvfb) while one runs: it shows its
// message box and nothing else, whatever became of the lock file, and leaves with exit status 255 when
// the box is closed. Nothing here answers a box for the program: xdotool presses keys as a user does.
#include "Xdotool.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestSecondInstance : public QObject {
    Q_OBJECT

private:
    QTemporaryDir appDir_;
    QTemporaryDir runtimeDir_;
    QTemporaryDir configDir_;
    QProcess windowManager_;
    QProcess first_;

    static QStringList Lines(const QStringList& arguments) {
        return Xdotool(arguments).split(u'\n', Qt::SkipEmptyParts);
    }
    // The titles of the shown windows of process `pid`.
    static QStringList ShownTitles(qint64 pid) {
        QStringList titles;
        for (const QString& window : Lines({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--pid"), QString::number(pid)}))
            titles += Xdotool({QStringLiteral("getwindowname"), window});
        titles.sort();
        return titles;
    }
    void start(QProcess& program) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir_.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(PINKEYS_BIN), {QStringLiteral("--app-dir"), appDir_.path()});
        QVERIFY(program.waitForStarted());
    }

private slots:
    void initTestCase() {
        QFile::setPermissions(runtimeDir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY2(windowManager_.waitForStarted(), "openbox is not installed");
        QTest::qWait(500);
        start(first_);
        QTRY_COMPARE_WITH_TIMEOUT(ShownTitles(first_.processId()), QStringList{QStringLiteral("TRV530")},
                                  30000);
    }

    void cleanupTestCase() {
        for (QProcess* process : {&first_, &windowManager_}) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
    }

    void secondStartShowsOnlyTheBox_data() {
        QTest::addColumn<bool>("deleteLockFile");
        QTest::newRow("lock file in place") << false;
        // As a cleaner of the runtime directory does on a machine that runs for days.
        QTest::newRow("lock file deleted") << true;
    }

    void secondStartShowsOnlyTheBox() {
        QFETCH(bool, deleteLockFile);
        const QString lockFile = QDir(runtimeDir_.path()).filePath(QStringLiteral("ZENKO.lock"));
        if (deleteLockFile)
            QVERIFY(QFile::remove(lockFile));

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        start(second);
        QTRY_VERIFY_WITH_TIMEOUT(!ShownTitles(second.processId()).isEmpty(), 30000);
        // Anything else the second start would show comes with or soon after its box.
        QTest::qWait(1500);
        QCOMPARE(ShownTitles(second.processId()), QStringList{QStringLiteral("USB按键配置软件")});
        QCOMPARE(second.state(), QProcess::Running);

        const QString box = Lines({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--pid"), QString::number(second.processId())})
                                .value(0);
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("windowactivate"), QStringLiteral("--sync"), box,
                                    QStringLiteral("key"), QStringLiteral("Return")}),
                 0);
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 255);
        QCOMPARE(first_.state(), QProcess::Running);
        QCOMPARE(ShownTitles(first_.processId()), QStringList{QStringLiteral("TRV530")});
    }
};

QTEST_GUILESS_MAIN(TestSecondInstance)
#include "TestSecondInstance.moc"
