// The real tool and the real simulator, as a user runs them: the tool finds the simulated device,
// asks for its identity, shows the answer, reacts to F9 and to pin presses, follows unplug/plug, runs a
// pin's script when the device asks for it, and ends cleanly when its window is closed or it is sent
// SIGTERM during a run.
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <X11/Xlib.h>

#include <csignal>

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
    static void key(const char* name) { QCOMPARE(QProcess::execute("xdotool", {"key", name}), 0); }
    // A script file as the tool writes it: GBK, every line ended by CR LF.
    void writeScript(const char* name, const QStringList& lines) {
        QStringEncoder gbk("GBK");
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += gbk(line) + "\r\n";
        QFile file(appDir_.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Waits for the start of the next second of the wall clock: two reports sent now share their second,
    // and it is not the second of any report before.
    static void startOfASecond() {
        const qint64 next = (QDateTime::currentMSecsSinceEpoch() / 1000 + 1) * 1000;
        QThread::msleep(static_cast<unsigned long>(next - QDateTime::currentMSecsSinceEpoch() + 10));
    }
    // Asks the tool's main window to close, as a window manager's close button does.
    static bool closeMainWindow() {
        // A window that goes away during the search ends it with an X error: then it is asked again.
        QList<QByteArray> ids;
        for (int attempt = 0; attempt < 10; ++attempt) {
            QProcess search;
            search.start("xdotool", {"search", "--name", "^TRV530$"});
            if (!search.waitForFinished(5000))
                return false;
            ids = search.readAllStandardOutput().split('\n');
            if (!search.readAllStandardError().contains("X Error"))
                break;
        }
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        bool sent = false;
        for (const QByteArray& id : ids) {
            if (id.trimmed().isEmpty())
                continue;
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = id.trimmed().toULong();
            event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event) != 0 || sent;
        }
        XCloseDisplay(display);
        return sent;
    }
    void startTool() {
        tool_.start(PINKEYS_BIN,
                    {"--devsim", "--app-dir", appDir_.path(), "--log-file", appDir_.filePath("events.log")});
        QVERIFY(tool_.waitForStarted());
    }
    // Whether any key is down on the X server.
    static bool anyKeyDown() {
        Display* display = XOpenDisplay(nullptr);
        char keys[32] = {};
        XQueryKeymap(display, keys);
        XCloseDisplay(display);
        for (char byte : keys) {
            if (byte != 0)
                return true;
        }
        return false;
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
        // The record of programmed pins goes to the test's folder, not the user's.
        env.insert("XDG_STATE_HOME", runtimeDir_.filePath("state"));
        env.insert("QT_QPA_PLATFORM", "xcb");
        devsim_.setProcessEnvironment(env);
        tool_.setProcessEnvironment(env);
        tool_.setProcessChannelMode(QProcess::ForwardedChannels);
        devsim_.setProcessChannelMode(QProcess::SeparateChannels);
        devsim_.setReadChannel(QProcess::StandardOutput);

        devsim_.start(DEVSIM_BIN, {"--serial", "E2E-1", "--device-id", "513"});
        QVERIFY(devsim_.waitForStarted());
        startTool();
    }

    void cleanupTestCase() {
        if (tool_.state() != QProcess::NotRunning)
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

    void deviceRequestRunsThePinsScript() {
        writeScript("3.txt", {QString::fromUtf8("无操作 ||1"), QString::fromUtf8("鼠标点击坐标 |5,5|1")});
        const QString request = QString::fromUtf8("执行电脑脚本操作3");
        const QString end = QString::fromUtf8("运行结束");
        startOfASecond();
        devsimCommand("raw 00 24 03");
        QTRY_COMPARE_WITH_TIMEOUT(count(end), 1, 10000);
        const QString log = logText();
        const qsizetype path = log.indexOf(appDir_.filePath("3.txt"));
        const qsizetype started = log.indexOf(QString::fromUtf8("开始运行：共2 条指令"));
        QVERIFY2(path >= 0 && log.indexOf(request) > path && started > log.indexOf(request) &&
                     log.indexOf("5,5") > started,
                 qPrintable(log));

        // Two requests within one second run the script once.
        startOfASecond();
        devsimCommand("raw 00 24 03");
        devsimCommand("raw 00 24 03");
        QTRY_COMPARE_WITH_TIMEOUT(count(end), 2, 10000);
        QTest::qWait(1500);
        QCOMPARE(count(request), 2);
        QCOMPARE(count(end), 2);

        // Without the file: the message, and the tool goes on handling reports.
        QVERIFY(QFile::remove(appDir_.filePath("3.txt")));
        devsimCommand("raw 00 24 03");
        const QString missing = QString::fromUtf8("脚本文件不存在,请先设置。") + appDir_.filePath("3.txt");
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(missing), 10000);
        const int pressed = count(QString::fromUtf8("按键第4路按下"));
        devsimCommand("press 4");
        QTRY_COMPARE_WITH_TIMEOUT(count(QString::fromUtf8("按键第4路按下")), pressed + 1, 10000);
        devsimCommand("release 4");
    }

    // Last: it ends the tool, once for each way.
    void endingTheToolDuringARunLetsGoOfEverything_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("window closed") << 0;
    }

    void endingTheToolDuringARunLetsGoOfEverything() {
        QFETCH(int, signalNumber);
        if (tool_.state() == QProcess::NotRunning) {
            const int answers = count("R 00  22 ");
            startTool();
            QTRY_VERIFY_WITH_TIMEOUT(count("R 00  22 ") > answers, 20000);
        }
        writeScript("6.txt", {QString::fromUtf8("按下键盘 |[F11]|10000"), QString::fromUtf8("无操作 ||1")});
        const int ends = count(QString::fromUtf8("运行结束"));
        const int delays = count(QString::fromUtf8("延时10000毫秒"));
        QTest::qWait(1100);
        devsimCommand("raw 00 24 06");
        QTRY_COMPARE_WITH_TIMEOUT(count(QString::fromUtf8("延时10000毫秒")), delays + 1, 10000);
        QElapsedTimer closing;
        closing.start();
        if (signalNumber != 0)
            QCOMPARE(::kill(static_cast<pid_t>(tool_.processId()), signalNumber), 0);
        else
            QVERIFY(closeMainWindow());
        QVERIFY(tool_.waitForFinished(5000));
        QVERIFY2(closing.elapsed() < 2000, qPrintable(QString::number(closing.elapsed())));
        QCOMPARE(tool_.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool_.exitCode(), 0);
        QVERIFY(!anyKeyDown());
        QCOMPARE(count(QString::fromUtf8("运行结束")), ends);
        QVERIFY(!QFile::exists(runtimeDir_.filePath("ZENKO.lock")));
        QVERIFY(logText().endsWith(u'\n'));
    }
};

QTEST_GUILESS_MAIN(E2ETest)
#include "TestEndToEnd.moc"
