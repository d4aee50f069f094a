/*
 * Checks the stored form of the unlock password, the settings file that holds it and the command
 * that sets it. HashPassword and CheckPassword work on one string of four fields joined by $,
 * UnlockPassword keeps such a string in a file, and the built program writes that file when run
 * with --set-unlock-password. What the program wrote is read back through an UnlockPassword on the
 * same path, so both must agree on place and format. As long as no setting exists 417205 unlocks,
 * so it is the right answer before a successful set and a wrong one after it.
 */
#include "AppTests.h"

#include "app/PasswordHash.h"
#include "app/UnlockPassword.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace pinkeys {
namespace {

using Check = PasswordCheck;

// A file that cannot be opened gives an empty array, in which no text is ever found. Callers
// therefore make sure that the file exists or holds the setting's name before they check that a
// password is absent.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The shipped program with its settings in `configDir`, no display, and `input` on standard input.
struct SetCommand {
    // Runs the program to its end within the constructor, so the members hold the final result
    // afterwards. Check finished first: after a timeout the exit code and output mean nothing.
    SetCommand(const QString& configDir, const QString& program, const QStringList& arguments,
               const QByteArray& input) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the program at the test's own directory, so a run neither reads nor changes the
        // settings of the user who starts the tests.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        process.write(input);
        // Gives the program its end of input. The rows with no line end and with no input at all
        // depend on it, since the program would otherwise wait for more.
        process.closeWriteChannel();
        finished = process.waitForFinished(60000);
        // Both streams are joined, so the check that the password is not printed covers error
        // messages too.
        output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    }
    QProcess process;
    bool finished = false;
    QString output;
};

} // namespace

void TestUnlockPassword::checks_data() {
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<Check>("expected");
    const QByteArray salt = QByteArrayLiteral("0123456789abcdef");
    // A fixed salt makes the stored string the same in each run, and 1000 rounds keep the rows
    // quick. The count is part of the string, so CheckPassword needs no hint about it.
    const QString stored = HashPassword(QStringLiteral("417205"), salt, 1000);
    QTest::newRow("same") << QStringLiteral("417205") << stored << Check::Match;
    QTest::newRow("one digit more") << QStringLiteral("4172050") << stored << Check::Mismatch;
    QTest::newRow("empty") << QString() << stored << Check::Mismatch;
    QTest::newRow("non-ASCII") << QStringLiteral("密码") << HashPassword(QStringLiteral("密码"), salt, 1000)
                               << Check::Match;
    QTest::newRow("upper case differs") << QStringLiteral("ABC") << HashPassword(QStringLiteral("abc"), salt, 1000)
                                        << Check::Mismatch;
    // Candidate and setting are the same text, yet the result is Damaged: a setting that is not in
    // the hash format is never compared as clear text.
    QTest::newRow("clear text stored") << QStringLiteral("417205") << QStringLiteral("417205") << Check::Damaged;
    QTest::newRow("empty setting") << QStringLiteral("417205") << QString() << Check::Damaged;
    const QStringList fields = stored.split(u'$');
    // Returns the good string with one field replaced, counted from 0 as scheme, rounds, salt and
    // key; with(1, "0") changes the rounds alone. As the candidate is right in these rows, the
    // changed field is the only reason for Damaged.
    auto with = [&fields](int index, const QString& value) {
        QStringList changed = fields;
        changed[index] = value;
        return changed.join(u'$');
    };
    QTest::newRow("other scheme") << QStringLiteral("417205") << with(0, QStringLiteral("md5")) << Check::Damaged;
    QTest::newRow("rounds 0") << QStringLiteral("417205") << with(1, QStringLiteral("0")) << Check::Damaged;
    // 2000000000 still fits a signed 32-bit integer, so it has to be refused for its size and not
    // because the number cannot be read. Accepting it would keep a check busy for a very long
    // time.
    QTest::newRow("rounds beyond the cap") << QStringLiteral("417205") << with(1, QStringLiteral("2000000000"))
                                           << Check::Damaged;
    QTest::newRow("salt not base64") << QStringLiteral("417205") << with(2, QStringLiteral("@@")) << Check::Damaged;
    // Valid Base64, but four characters decode to only 3 bytes where the key has 32. A key that is
    // too short must be refused, not compared over the bytes it has.
    QTest::newRow("short key") << QStringLiteral("417205") << with(3, QStringLiteral("AAAA")) << Check::Damaged;
    QTest::newRow("field missing") << QStringLiteral("417205") << fields.mid(0, 3).join(u'$') << Check::Damaged;
}

void TestUnlockPassword::checks() {
    QFETCH(QString, candidate);
    QFETCH(QString, stored);
    QFETCH(Check, expected);
    QCOMPARE(CheckPassword(candidate, stored), expected);
}

void TestUnlockPassword::pbkdf2Sha256() {
    // The published PBKDF2-HMAC-SHA256 vector for "password", "salt", 4096 rounds, 32 bytes.
    const QString stored = HashPassword(QStringLiteral("password"), QByteArrayLiteral("salt"), 4096);
    // Compares the whole string, so it also pins the scheme name, the field order and the padded
    // Base64. A change to any of them would make settings that are already stored unreadable.
    QCOMPARE(stored, QStringLiteral("pbkdf2-sha256$4096$c2FsdA==$") +
                         QString::fromLatin1(QByteArray::fromHex("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4"
                                                                 "963873aa98134a")
                                                 .toBase64()));
}

void TestUnlockPassword::newHashesAreSaltedAndSlow() {
    const QString first = HashPassword(QStringLiteral("417205"));
    const QString second = HashPassword(QStringLiteral("417205"));
    // The same password gives two different strings because each call without a salt makes a new
    // one.
    QVERIFY(first != second);
    const QStringList fields = first.split(u'$');
    QCOMPARE(fields.size(), 4);
    // A lower bound, so the default can be raised later. Each stored string carries its own round
    // count, so older settings still check.
    QVERIFY(fields[1].toInt() >= 100000);
    QCOMPARE(QByteArray::fromBase64(fields[2].toLatin1()).size(), 16);
    QVERIFY(!first.contains(QStringLiteral("417205")));
    QCOMPARE(CheckPassword(QStringLiteral("417205"), first), Check::Match);
}

void TestUnlockPassword::setting() {
    QTemporaryDir dir;
    // The pinkeys directory does not exist yet inside the temporary one, so set() also has to
    // create it.
    const QString file = dir.filePath(QStringLiteral("pinkeys/pinkeys.conf"));
    UnlockPassword password(file, 1000);
    QCOMPARE(password.check(QStringLiteral("417205")), Check::Match);
    QCOMPARE(password.check(QStringLiteral("417206")), Check::Mismatch);
    QVERIFY(!QFile::exists(file)); // the default is what no setting means

    QString error;
    // An empty password is refused with an error text and without touching the disk, so the
    // default stays in force.
    QVERIFY(!password.set(QString(), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(file));

    QVERIFY2(password.set(QStringLiteral("n3w pass"), &error), qPrintable(error));
    QCOMPARE(password.check(QStringLiteral("n3w pass")), Check::Match);
    QCOMPARE(password.check(QStringLiteral("417205")), Check::Mismatch);
    const QByteArray content = ReadAll(file);
    // Finding the setting's name first shows that the content was really read, which gives the two
    // absence checks below their meaning.
    QVERIFY(content.contains("UnlockPassword"));
    QVERIFY(!content.contains("n3w"));
    QVERIFY(!content.contains("417205"));
    // Masks out the bits for group and others and expects none to be left: only the owner may read
    // or write the file.
    QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());

    // Another object (the running program) sees a password set meanwhile at its next check.
    UnlockPassword running(file, 1000);
    // The other object was created before this call, so it cannot have picked up the new value at
    // construction.
    QVERIFY(UnlockPassword(file, 1000).set(QStringLiteral("third"), &error));
    QCOMPARE(running.check(QStringLiteral("third")), Check::Match);
    QCOMPARE(running.check(QStringLiteral("n3w pass")), Check::Mismatch);
}

void TestUnlockPassword::unreadableSettingNeverUnlocks() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pinkeys.conf"));
    {
        // The inner block closes the file, which writes out its buffer, before UnlockPassword
        // reads it.
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("[General]\nUnlockPassword=garbage\n");
    }
    UnlockPassword password(file, 1000);
    // A setting that is present but unreadable must not fall back to the default password, and the
    // next line shows that its raw text does not unlock either.
    QCOMPARE(password.check(QStringLiteral("417205")), Check::Damaged);
    QCOMPARE(password.check(QStringLiteral("garbage")), Check::Damaged);
}

// The last column is the password that must work afterwards: the new one if the command succeeded,
// the default 417205 if it refused the input and left everything as it was.
void TestUnlockPassword::setFromStandardInput_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("unlocks");
    QTest::newRow("one line, blanks around") << QByteArray("  s3cret-Pass \n") << 0 << QStringLiteral("s3cret-Pass");
    QTest::newRow("no line end") << QByteArray("s3cret") << 0 << QStringLiteral("s3cret");
    // Only the first line counts, and the carriage return before its end is not part of the
    // password.
    QTest::newRow("CR LF") << QByteArray("s3cret\r\nsecond line\n") << 0 << QStringLiteral("s3cret");
    QTest::newRow("empty line") << QByteArray("\n") << 1 << QStringLiteral("417205");
    QTest::newRow("blanks only") << QByteArray(" \t \n") << 1 << QStringLiteral("417205");
    QTest::newRow("no input") << QByteArray() << 1 << QStringLiteral("417205");
    // 2000 characters are refused as a whole. Cutting them to a shorter password would leave the
    // user with one they did not choose.
    QTest::newRow("too long") << QByteArray(2000, 'a') + '\n' << 1 << QStringLiteral("417205");
}

void TestUnlockPassword::setFromStandardInput() {
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, unlocks);
    QTemporaryDir config;
    SetCommand run(config.path(), QStringLiteral(PINKEYS_BIN), {QStringLiteral("--set-unlock-password")}, input);
    QVERIFY(run.finished);
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(run.process.exitCode() == exitCode, qPrintable(run.output));
    // The accepted inputs all contain s3cret, so this one search covers them.
    QVERIFY(!run.output.contains(QStringLiteral("s3cret")));

    const QString file = config.filePath(QStringLiteral("pinkeys/pinkeys.conf"));
    QCOMPARE(QFile::exists(file), exitCode == 0);
    UnlockPassword password(file);
    QCOMPARE(password.check(unlocks), Check::Match);
    if (exitCode == 0) {
        QCOMPARE(password.check(QStringLiteral("417205")), Check::Mismatch);
        QVERIFY(!ReadAll(file).contains("s3cret"));
        QVERIFY(!ReadAll(file).contains("417205"));
    }
}

// On a terminal the password is asked twice and never echoed. `script` gives the program a terminal and
// copies what the terminal shows; each line is typed once its prompt is there.
void TestUnlockPassword::setFromTerminalWithoutEcho() {
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        QSKIP("script (bsdutils) is not installed");
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("pinkeys/pinkeys.conf"));
    const auto run = [&config](const QByteArray& first, const QByteArray& second, QString* shown, int* exitCode) {
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.remove(QStringLiteral("DISPLAY"));
        script.setProcessEnvironment(env);
        script.setProcessChannelMode(QProcess::MergedChannels);
        // With these options script prints no messages of its own, runs the given command and
        // returns that command's exit code, which the checks below rely on. The inner quotes keep
        // a program path with blanks in one piece for the shell.
        script.start(QStringLiteral("script"),
                     {QStringLiteral("-qec"), QStringLiteral("'%1' --set-unlock-password").arg(PINKEYS_BIN),
                      QStringLiteral("/dev/null")});
        const auto typeAfter = [&script, shown](const QString& prompt, const QByteArray& line) {
            // Each retry appends what has arrived since the last one, so a prompt that comes in
            // pieces is still found. Typing has to wait for the prompt, because the terminal would
            // show a line sent before the program turns the echo off.
            QTRY_VERIFY_WITH_TIMEOUT((*shown += QString::fromLocal8Bit(script.readAll())).contains(prompt), 20000);
            script.write(line + '\n');
        };
        typeAfter(QStringLiteral("New unlock password:"), first);
        typeAfter(QStringLiteral("Retype the new unlock password:"), second);
        QVERIFY(script.waitForFinished(60000));
        *shown += QString::fromLocal8Bit(script.readAll());
        *exitCode = script.exitCode();
    };

    QString shown;
    // Neither of the expected codes, so a run that breaks off before storing its exit code cannot
    // pass for a success or a refusal.
    int exitCode = -1;
    run("first-try", "second-try", &shown, &exitCode);
    QCOMPARE(exitCode, 1);
    QVERIFY2(shown.contains(QStringLiteral("do not match")), qPrintable(shown));
    // Both entries end in -try, so one search shows that neither was echoed.
    QVERIFY2(!shown.contains(QStringLiteral("-try")), qPrintable(shown));
    QVERIFY(!QFile::exists(file));

    // Needed before the second run: the text is collected across calls, and the old prompts in it
    // would let the typing start before the new ones appear.
    shown.clear();
    run("tty-Secret", "tty-Secret", &shown, &exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY2(!shown.contains(QStringLiteral("tty-Secret")), qPrintable(shown));
    QCOMPARE(UnlockPassword(file).check(QStringLiteral("tty-Secret")), Check::Match);
}

} // namespace pinkeys
