// The parts of the command line that need no device process: naming a device, the hand-over frames,
// the alias file, and the hand-over between a command and a running tool in one process (the tool's
// side on this thread, the command's on another), including a peer of another user.
#include "cli/AliasStore.h"
#include "cli/CommandLine.h"
#include "cli/DeviceChoice.h"
#include "cli/DeviceOwner.h"
#include "cli/ExitCode.h"
#include "cli/HandOverClient.h"
#include "cli/HandOverFrame.h"
#include "cli/HandOverServer.h"
#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "platform/AppPaths.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeHidController.h"
#include "platform/linux/system/InstanceSocket.h"
#include "platform/linux/system/UserInstanceGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <unistd.h>

using namespace pinkeys;

// QTest columns and QFETCH carry their values in a QVariant, which needs this type declared. It
// must stand at global scope and before the first use.
Q_DECLARE_METATYPE(std::vector<pinkeys::DeviceCandidate>)

namespace {

const QString LockName = QStringLiteral("CLITEST");

// The values overlap on purpose: two devices share the serial A100 and both aliases contain
// "pedal", so some names fit more than one. The third has no alias and the only node with two
// digits. The first number in each entry is its index.
std::vector<DeviceCandidate> ThreeDevices() {
    return {{0, QStringLiteral("A100"), QStringLiteral("left pedal"), QStringLiteral("/dev/hidraw3")},
            {1, QStringLiteral("A100"), QStringLiteral("right pedal"), QStringLiteral("/dev/hidraw5")},
            {2, QStringLiteral("B7"), QString(), QStringLiteral("/dev/hidraw12")}};
}

} // namespace

class TestCliParts : public QObject {
    Q_OBJECT
private slots:
    void chooseDevice_data();
    void chooseDevice();
    void verbIndex_data();
    void verbIndex();
    void framesInAnyChunks();
    void brokenStreams_data();
    void brokenStreams();
    void aliasesKeptAtomically();
    void aliasRules_data();
    void aliasRules();
    void unreadableAliasFileIsNotOverwritten();
    void handOverServesARequest();
    void handOverAnswersUnknownVerbs();
    void otherUsersConnectionIsRefused();
    void holderOfAnotherUserIsToldNothing();
};

// In the column "current", -1 means no current device; in "chosen", it means that no choice was
// made. An empty error part stands for a row that must succeed without an error.
void TestCliParts::chooseDevice_data() {
    QTest::addColumn<std::vector<DeviceCandidate>>("candidates");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("errorPart");
    const auto three = ThreeDevices();
    const std::vector<DeviceCandidate> one{{0, QStringLiteral("X"), {}, QStringLiteral("/dev/hidraw0")}};
    QTest::newRow("serial") << three << "B7" << -1 << 2 << "";
    QTest::newRow("alias, any case") << three << "RIGHT PEDAL" << -1 << 1 << "";
    // The name is taken as an index before it is tried as part of a text: "1" also occurs in A100
    // and in hidraw12, yet it chooses device 1 without any doubt.
    QTest::newRow("index") << three << "1" << -1 << 1 << "";
    // With three devices the indexes end at 2. Although "3" is part of /dev/hidraw3, a number out
    // of range is refused and not matched against the nodes.
    QTest::newRow("index out of range") << three << "3" << -1 << -1 << "no device '3'";
    QTest::newRow("unique part of a node") << three << "hidraw12" << -1 << 2 << "";
    QTest::newRow("unique part of an alias") << three << "left" << -1 << 0 << "";
    // A full serial match doesn't settle the choice when two devices have that serial; the user
    // has to name them by alias, index or node.
    QTest::newRow("serial of two devices") << three << "A100" << -1 << -1 << "fits more than one";
    // The error lists the candidates with index, serial, quoted alias and node, so that the user
    // can pick one. This row looks for the line of the second fitting device.
    QTest::newRow("part of two") << three << "pedal" << -1 << -1
                                 << "  1  A100  \"right pedal\"  /dev/hidraw5";
    // For a device without an alias, the listed line leaves the quoted part out altogether.
    QTest::newRow("unknown lists candidates") << three << "zzz" << -1 << -1 << "  2  B7  /dev/hidraw12";
    QTest::newRow("none given, one device") << one << "" << -1 << 0 << "";
    // Without a name the current device is taken even among several. With a single device, as in
    // the row above, no current one is needed.
    QTest::newRow("none given, the current one") << three << "" << 2 << 2 << "";
    QTest::newRow("none given, none current") << three << "" << -1 << -1 << "more than one device";
    // With nothing connected the error says so, and doesn't report that B7 is unknown.
    QTest::newRow("no devices") << std::vector<DeviceCandidate>{} << "B7" << -1 << -1
                                << "no device is connected";
    // An exact serial wins over an index with the same digits.
    QTest::newRow("serial before index")
        << std::vector<DeviceCandidate>{{0, QStringLiteral("1"), {}, QStringLiteral("/a")},
                                        {1, QStringLiteral("0"), {}, QStringLiteral("/b")}}
        << "1" << -1 << 0 << "";
}

void TestCliParts::chooseDevice() {
    QFETCH(std::vector<DeviceCandidate>, candidates);
    QFETCH(QString, wanted);
    QFETCH(int, current);
    QFETCH(int, chosen);
    QFETCH(QString, errorPart);
    const DeviceChoice choice = ChooseDevice(wanted, candidates, current);
    QCOMPARE(choice.index, chosen);
    // A success must leave the error empty, so a row that picks the right device but still reports
    // something fails.
    if (errorPart.isEmpty())
        QVERIFY(choice.error.isEmpty());
    else
        QVERIFY2(choice.error.contains(errorPart), qPrintable(choice.error));
}

// The list includes the program's name at 0, so the first possible verb is at 1, and -1 means
// there is no verb and the window is wanted.
void TestCliParts::verbIndex_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("index");
    QTest::newRow("window") << QStringList{"pinkeys"} << -1;
    // "en" belongs to --lang and must not be taken for a verb, while --devsim takes no value of
    // its own.
    QTest::newRow("window with options") << QStringList{"pinkeys", "--devsim", "--lang", "en"} << -1;
    QTest::newRow("verb") << QStringList{"pinkeys", "list"} << 1;
    // Counting from 0: the program, --devsim, --app-dir, its value /tmp, then the verb at 4.
    // Taking the value for a verb would give 3.
    QTest::newRow("after options") << QStringList{"pinkeys", "--devsim", "--app-dir", "/tmp", "list"} << 4;
    // A value joined with = uses no further argument, so the very next one is the verb.
    QTest::newRow("value with =") << QStringList{"pinkeys", "--app-dir=/tmp", "keys"} << 2;
    QTest::newRow("backend is a value") << QStringList{"pinkeys", "--input-backend", "uinput"} << -1;
    QTest::newRow("backend before a verb")
        << QStringList{"pinkeys", "--input-backend", "xtest", "run", "a.txt"} << 3;
    // After "--" the next argument is the verb even if it starts with dashes.
    QTest::newRow("after --") << QStringList{"pinkeys", "--", "--weird"} << 2;
}

void TestCliParts::verbIndex() {
    QFETCH(QStringList, arguments);
    QFETCH(int, index);
    QCOMPARE(VerbIndex(arguments), index);
}

// Messages come out whole and in order however the stream is cut.
void TestCliParts::framesInAnyChunks() {
    // The Chinese text takes several bytes for each character in UTF-8, so small chunks also cut
    // inside a character.
    const QJsonObject first{{"verb", "identify"}, {"device", QString::fromUtf8("左踏板")}};
    const QJsonObject second{{"exit", 3}, {"result", QJsonObject{{"list", QJsonArray{1, 2}}}}};
    const QByteArray stream = EncodeHandOverFrame(first) + EncodeHandOverFrame(second);
    // Every chunk size from single bytes up to the whole stream. The small sizes split the length
    // field as well as the body; the largest delivers both messages in one append.
    for (int chunk = 1; chunk <= stream.size(); ++chunk) {
        HandOverFrameDecoder decoder;
        QList<QJsonObject> messages;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            // The last chunk is shorter unless the size divides the stream evenly, so its length
            // is limited to the bytes that are left.
            decoder.append(QByteArrayView(stream).sliced(at, std::min<qsizetype>(chunk, stream.size() - at)));
            QJsonObject message;
            HandOverFrameDecoder::Status status;
            // next() is called until it has nothing more to give, because one append may complete
            // two messages. The loop must end with NeedMore; ending with Broken would mean that a
            // cut was mistaken for an error.
            while ((status = decoder.next(message)) == HandOverFrameDecoder::Status::Message)
                messages << message;
            QCOMPARE(status, HandOverFrameDecoder::Status::NeedMore);
        }
        QCOMPARE(messages, (QList<QJsonObject>{first, second}));
    }
}

void TestCliParts::brokenStreams_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("errorPart");
    // A frame starts with its length in four bytes, highest byte first. A length this large is
    // refused although only two bytes follow, so the decoder doesn't wait for a body it would
    // never accept.
    QTest::newRow("too long") << QByteArray::fromHex("7fffffff") + "{}"
                              << "longer than";
    // 0x00100001 is 1048577, one more than 1 MiB. No body follows at all, which shows that the
    // length alone is enough for the refusal.
    QTest::newRow("just over the limit") << QByteArray::fromHex("00100001") << "longer than";
    // The length of 3 matches the three bytes of "{x}", so the frame is complete and only its
    // content is wrong.
    QTest::newRow("no JSON") << QByteArray::fromHex("00000003") + "{x}"
                             << "no JSON";
    // "[1]" is valid JSON, but a message has to be an object, and this case has an error text of
    // its own.
    QTest::newRow("an array") << QByteArray::fromHex("00000003") + "[1]"
                              << "no JSON object";
}

void TestCliParts::brokenStreams() {
    QFETCH(QByteArray, stream);
    QFETCH(QString, errorPart);
    HandOverFrameDecoder decoder;
    decoder.append(stream);
    QJsonObject message;
    QCOMPARE(decoder.next(message), HandOverFrameDecoder::Status::Broken);
    QVERIFY2(decoder.error().contains(errorPart), qPrintable(decoder.error()));
    // A broken stream stays broken, whatever follows.
    decoder.append(EncodeHandOverFrame({{"verb", "stop"}}));
    QCOMPARE(decoder.next(message), HandOverFrameDecoder::Status::Broken);
}

void TestCliParts::aliasesKeptAtomically() {
    QTemporaryDir config;
    // Must be set before the store is made, since a store without a path of its own takes its
    // place from this variable. It also keeps the test away from the user's real aliases.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    AliasStore store;
    QCOMPARE(store.path(), config.filePath("pinkeys/aliases.json"));
    // A file that doesn't exist yet loads as an empty set of aliases and is no error. The folder
    // is missing as well, and save() creates it.
    QVERIFY(store.load());
    QVERIFY(store.aliases().empty());
    QString error;
    QVERIFY(store.setAlias("A100", QString::fromUtf8("左踏板"), &error));
    QVERIFY(store.setAlias("B7", "right", &error));
    QVERIFY2(store.save(&error), qPrintable(error));
    // Only the file itself is left: the temporary one was renamed over it.
    QCOMPARE(QDir(config.filePath("pinkeys")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"aliases.json"});

    // A second store on the same path sees only what reached the disk, so this checks the file and
    // not the first store's memory.
    AliasStore reader;
    QVERIFY(reader.load());
    QCOMPARE(reader.aliasOf("A100"), QString::fromUtf8("左踏板"));
    QCOMPARE(reader.aliasOf("B7"), QStringLiteral("right"));
    // An empty name takes the alias away. A name of blanks is treated differently and refused, as
    // the rules below show.
    QVERIFY(reader.setAlias("B7", {}));
    QVERIFY(reader.save());
    // Loading again replaces what the store held: its own B7 is gone and only A100 is left. If
    // loading merged the two, the size would be 2.
    QVERIFY(store.load());
    QCOMPARE(store.aliases().size(), std::size_t{1});
    qunsetenv("XDG_CONFIG_HOME");
}

// Every row starts from a store in which S1 is already called "pedal". An empty error part marks a
// name that must be accepted.
void TestCliParts::aliasRules_data() {
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("a name") << "S2"
                            << "pedal two"
                            << "";
    // The name differs from S1's present one only in case, but a serial can't clash with itself,
    // so this is a renaming and not a duplicate.
    QTest::newRow("renaming keeps the serial") << "S1"
                                               << "PEDAL"
                                               << "";
    // Names are compared without regard to case, as they are when a device is chosen; otherwise
    // "pedal" could mean two devices.
    QTest::newRow("taken by another, any case") << "S2"
                                                << "Pedal"
                                                << "called 'pedal' already";
    QTest::newRow("blank") << "S2"
                           << "  "
                           << "not a blank";
    // A name of digits alone would be mistaken for an index when a device is named.
    QTest::newRow("a number") << "S2"
                              << "12"
                              << "cannot be a number";
    QTest::newRow("control character") << "S2"
                                       << "a\nb"
                                       << "control characters";
    QTest::newRow("no serial") << ""
                               << "x"
                               << "serial is empty";
}

void TestCliParts::aliasRules() {
    QFETCH(QString, serial);
    QFETCH(QString, name);
    QFETCH(QString, errorPart);
    // The store is given a path but neither loaded nor saved, so the rules are tested in memory
    // and no file is touched.
    AliasStore store(QDir::temp().filePath("pinkeys-alias-rules-unused.json"));
    QVERIFY(store.setAlias("S1", "pedal"));
    QString error;
    // The result and the error have to agree: true exactly in the rows with no expected error.
    QCOMPARE(store.setAlias(serial, name, &error), errorPart.isEmpty());
    QVERIFY2(error.contains(errorPart), qPrintable(error));
}

// A file that is not an alias file (or one of a newer version) is reported and left as it is.
void TestCliParts::unreadableAliasFileIsNotOverwritten() {
    QTemporaryDir dir;
    const QString path = dir.filePath("aliases.json");
    // Three ways to be unreadable: broken JSON, the right format with version 9, and valid JSON of
    // another format.
    for (const QByteArray& content :
         {QByteArray("{ not json"), QByteArray(R"({"format":"pinkeys-aliases","version":9,"aliases":{}})"),
          QByteArray(R"({"format":"other"})")}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        AliasStore store(path);
        QString error;
        // The failed load is remembered by the store. Aliases can still be set in memory, but
        // save() refuses to replace a file whose content it couldn't take over.
        QVERIFY(!store.load(&error));
        QVERIFY(error.startsWith(path));
        QVERIFY(store.setAlias("S", "name"));
        QVERIFY(!store.save(&error));
        QVERIFY(error.contains("would lose it"));
        // The same QFile is opened again for reading; it was closed after writing, and its content
        // must be exactly what was written.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
}

namespace {

// A running tool in this process: a fake device answering as the firmware does, the session, and the
// hand-over server on an instance guard of its own lock folder.
struct Tool {
    // With the default of -1 the tests' own connections are served. A test may name another user's
    // id here to make its own connections count as foreign.
    explicit Tool(qint64 acceptedUser = -1)
        : guard(lockDir.path(), nullptr, acceptedUser), log(clock), session(controller, log) {
        // Product mode: the session logs every write.
        QFile marker(appDir.filePath(".key"));
        marker.open(QIODevice::WriteOnly);
        SetAppDirOverride(appDir.path());
        controller.plug();
        // The server already exists at this point, so the owner is filled in before start() takes
        // the name that commands connect to.
        owner.kind = "window";
        owner.controller = &controller;
        owner.session = &session;
        owner.log = &log;
    }
    // False when the name is already held or no device is listed within 5 seconds. The wait runs
    // the event loop, and it makes sure that a request finds a device.
    bool start() {
        if (!guard.acquire(LockName))
            return false;
        return QTest::qWaitFor([this] { return session.devices().size() == 1; }, 5000);
    }
    // This runs before the members are destroyed, so the application folder is no longer in use
    // when its directory is removed.
    ~Tool() { SetAppDirOverride({}); }
    // The name depends on the lock folder as well as on LockName, so tools with different folders
    // don't meet on one socket.
    QByteArray socketName() const { return UserInstanceGuard::SocketName(LockName, lockDir.path()); }

    QTemporaryDir appDir;
    QTemporaryDir lockDir;
    UserInstanceGuard guard;
    FakeClock clock;
    EventLog log;
    FakeHidController controller;
    DeviceSession session;
    DeviceOwner owner;
    HandOverServer server{guard, owner};
};

// The command's side on a thread of its own, as a command process would do it.
std::future<OwnerReply> AskFromAnotherThread(const QByteArray& socketName, const QJsonObject& request,
                                             qint64 holderUser = -1, bool* connected = nullptr) {
    // The name and request are captured by value, as the caller's temporaries are gone before the
    // thread is done. The pointer is copied too, but what it points to must live until the answer
    // has been fetched.
    return std::async(std::launch::async, [=] {
        HandOverClient client(socketName, holderUser);
        const bool up = client.connect();
        if (connected)
            *connected = up;
        // The exit code -1 keeps a failed connection apart from the codes the tests expect in a
        // reply.
        if (!up)
            return OwnerReply{-1, QStringLiteral("not connected"), {}};
        return client.ask(request, 5000);
    });
}

// Looks at the future without blocking and runs the event loop for 5 ms between looks, which lets
// the server work. Calling get() at once would stop this thread and leave the request unanswered
// until its 5 seconds ran out. The future is used up afterwards.
OwnerReply WaitFor(std::future<OwnerReply>& answer) {
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    return answer.get();
}

} // namespace

// identify, handed over: the running tool's session sends the request and its answer comes back.
void TestCliParts::handOverServesARequest() {
    Tool tool;
    QVERIFY(tool.start());
    QStringList logged;
    connect(&tool.log, &EventLog::recorded, this,
            [&logged](const LogRecord& record) { logged << record.text; });
    std::future<OwnerReply> answer = AskFromAnotherThread(tool.socketName(), {{"verb", "identify"}});
    const OwnerReply reply = WaitFor(answer);
    QCOMPARE(reply.exitCode, int(ExitDone));
    QCOMPARE(reply.result.value("device").toObject().value("access").toString(), QStringLiteral("ok"));
    QVERIFY(reply.result.contains("deviceId"));
    // The logged write shows that the request went to the device through this tool's session and
    // that the reply wasn't made up from what was already known.
    QVERIFY2(logged.join('\n').contains("W 00  22 00 00 22"), qPrintable(logged.join('\n')));
}

void TestCliParts::handOverAnswersUnknownVerbs() {
    Tool tool;
    QVERIFY(tool.start());
    // "keys" is accepted as a verb on the command line, yet a running tool doesn't serve it, so it
    // gets the same answer as a made-up word. One tool answers both connections, one after the
    // other.
    for (const char* verb : {"no-such-verb", "keys"}) {
        std::future<OwnerReply> answer = AskFromAnotherThread(tool.socketName(), {{"verb", verb}});
        const OwnerReply reply = WaitFor(answer);
        QCOMPARE(reply.exitCode, int(ExitUsage));
        QVERIFY(reply.error.contains("does not serve"));
    }
}

// The tool takes connections of its own user only: with the kernel's record of the peer telling
// another user, the connection is closed unread and nothing is served.
void TestCliParts::otherUsersConnectionIsRefused() {
    // The test can't run as a second user, so the tool is told to accept the next user id instead,
    // and the test's own connection becomes the foreign one.
    Tool tool(qint64(::geteuid()) + 1);
    QVERIFY(tool.start());
    QStringList logged;
    connect(&tool.log, &EventLog::recorded, this,
            [&logged](const LogRecord& record) { logged << record.text; });
    bool connected = false;
    std::future<OwnerReply> answer =
        AskFromAnotherThread(tool.socketName(), {{"verb", "identify"}}, -1, &connected);
    const OwnerReply reply = WaitFor(answer);
    // The connection itself succeeds and is closed only after the tool has looked at the peer, so
    // the client sees a closed connection and not a failed connect.
    QVERIFY(connected);
    QCOMPARE(reply.exitCode, int(ExitFailed));
    QVERIFY2(reply.error.contains("closed the connection"), qPrintable(reply.error));
    // Gives a wrongly accepted request time to reach the device and the log; without it the check
    // for a missing write could pass too early.
    QTest::qWait(100);
    QVERIFY2(!logged.join('\n').contains("W 00  22 00 00 22"), qPrintable(logged.join('\n')));
}

// A command tells nothing to a holder of the name that runs as another user.
void TestCliParts::holderOfAnotherUserIsToldNothing() {
    Tool tool;
    QVERIFY(tool.start());
    // The same mismatch from the other side: the client expects another user's id, finds the
    // test's own and gives up in connect(), before any request could be sent.
    HandOverClient client(tool.socketName(), qint64(::geteuid()) + 1);
    QVERIFY(!client.connect());
    QCOMPARE(client.strangerUid(), qint64(::geteuid()));
    qint64 holder = -1;
    // With nobody listening the call also fails, but the holder stays -1. That tells a free name
    // from one held by a stranger, for which the user id is reported.
    QCOMPARE(InstanceSocket::ConnectToHolder("pinkeys/nobody/listens/here", -1, &holder), -1);
    QCOMPARE(holder, qint64(-1));
}

// The application object comes first, because the sessions, sockets and waits in these tests need
// its event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TestCliParts test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestCliParts.moc"
