// The real tool and the real simulator, as a user runs them: the tool finds the simulated device,
// asks for its identity, shows the answer, reacts to F9 and to pin presses, and follows unplug/plug.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class E2ETest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir appDir_;
    QTemporaryDir runtimeDir_;
    QProcess tool_;
    QProcess devsim_;
    QString devsimOut_;

    QString logText() const {
        QFile f(appDir_.filePath("events.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int count(const QString& needle) const { return logText().count(needle); }
    QString devsimOutput() {
        devsimOut_ += QString::fromUtf8(devsim_.readAllStandardOutput());
        return devsimOut_;
    }
    void devsimCommand(const char* line) { devsim_.write(QByteArray(line) + '\n'); }
    static void key(const char* name) {
        QCOMPARE(QProcess::execute("xdotool", {"key", name}), 0);
    }

private slots:
    void initTestCase() {
        QVERIFY(appDir_.isValid());
        QVERIFY(runtimeDir_.isValid());
        QFile::setPermissions(runtimeDir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile marker(appDir_.filePath(".key"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();

        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtimeDir_.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        devsim_.setProcessEnvironment(env);
        tool_.setProcessEnvironment(env);
        tool_.setProcessChannelMode(QProcess::ForwardedChannels);
        devsim_.setProcessChannelMode(QProcess::SeparateChannels);
        devsim_.setReadChannel(QProcess::StandardOutput);

        devsim_.start(DEVSIM_BIN, {"--serial", "E2E-1", "--device-id", "513"});
        QVERIFY(devsim_.waitForStarted());
        tool_.start(PINKEYS_BIN,
                    {"--devsim", "--app-dir", appDir_.path(), "--log-file", appDir_.filePath("events.log")});
        QVERIFY(tool_.waitForStarted());
    }

    void cleanupTestCase() {
        tool_.terminate();
        if (!tool_.waitForFinished(5000))
            tool_.kill();
        devsimCommand("quit");
        if (!devsim_.waitForFinished(5000))
            devsim_.kill();
    }

    void deviceFoundAndIdentified() {
        const QString identityWrite = "W 00  22 00 00 22 ";
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains("R 00  22 "), 20000);
        const QString log = logText();
        const qsizetype connected = log.indexOf(QString::fromUtf8("检测到设备已连接"));
        const qsizetype ids = log.indexOf("VID=5131 PID=2019 ");
        const qsizetype write = log.indexOf(identityWrite);
        const qsizetype read = log.indexOf("R 00  22 ");
        const qsizetype answer = log.indexOf(": 01 02 00 00");
        QVERIFY2(connected >= 0 && ids > connected && write > ids && read > write && answer > read,
                 qPrintable(log));
        QVERIFY(log.indexOf("Product mode") < connected);
        QTRY_VERIFY_WITH_TIMEOUT(devsimOutput().contains("recv 22 00 00 22 00"), 5000);
    }

    void f9SendsAnotherIdentityRequest() {
        const int before = count("W 00  22 00 00 22 ");
        key("F9");
        QTRY_COMPARE_WITH_TIMEOUT(count("W 00  22 00 00 22 "), before + 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(devsimOutput().count("recv 22 00 00 22 00") >= 2, 5000);
    }

    void pinPressIsLogged() {
        devsimCommand("press 3");
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QString::fromUtf8("按键第3路按下")), 10000);
        devsimCommand("release 3");
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QString::fromUtf8("按键第3路松开")), 10000);
    }

    void unplugEmptiesTheListAndPlugRestoresIt() {
        const QString connectedLine = QString::fromUtf8("检测到设备已连接");
        const int connectedBefore = count(connectedLine);
        devsimCommand("unplug");
        // With the list empty, F9 empties edtDevid and sends nothing, so no write line appears.
        QTest::qWait(1000);
        const int writesBefore = count("W 00  22 00 00 22 ");
        key("F9");
        QTest::qWait(1000);
        QCOMPARE(count("W 00  22 00 00 22 "), writesBefore);

        devsimCommand("plug");
        QTRY_COMPARE_WITH_TIMEOUT(count(connectedLine), connectedBefore + 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(count("W 00  22 00 00 22 "), writesBefore + 1, 10000);
    }
};

QTEST_GUILESS_MAIN(E2ETest)
#include "TestEndToEnd.moc"
