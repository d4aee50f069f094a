// Every libFuzzer target under fuzz/ is built with clang (fuzz/build.sh, into its own build folder) and
// run for a few seconds over its starting inputs (fuzz/<target>/examples), so that a target that no
// longer builds, or that crashes, leaks or stops on an input, fails here.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

constexpr int kSecondsPerTarget = 4;

const QString kSourceDir = QStringLiteral(PINKEYS_SOURCE_DIR);
const QString kBuildDir = QStringLiteral(PINKEYS_FUZZ_BUILD_DIR);

struct Result {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// Runs a program with standard output and error merged; the environment drops this test's own sanitizer
// options, so that a target runs as fuzz/run.sh runs it.
Result Run(const QString& program, const QStringList& args, QProcessEnvironment env, int timeoutMs) {
    env.remove(QStringLiteral("ASAN_OPTIONS"));
    env.remove(QStringLiteral("LSAN_OPTIONS"));
    env.remove(QStringLiteral("UBSAN_OPTIONS"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    Result result;
    result.finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    if (!result.finished)
        result.output += QStringLiteral("\n%1 did not finish: %2").arg(program, process.errorString());
    return result;
}

// The end of a long output, where the compiler's or the sanitizer's report stands.
QString Tail(const QString& output) {
    constexpr qsizetype kChars = 6000;
    return output.size() > kChars ? QStringLiteral("...\n") + output.right(kChars) : output;
}

QStringList Targets() {
    QStringList targets;
    const QDir fuzz(kSourceDir + QStringLiteral("/fuzz"));
    for (const QString& name : fuzz.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (QFile::exists(fuzz.filePath(name + QStringLiteral("/CMakeLists.txt"))))
            targets << name;
    }
    return targets;
}

} // namespace

class TestFuzzTargets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!Targets().isEmpty(), qPrintable(kSourceDir));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PINKEYS_FUZZ_BUILD_DIR"), kBuildDir);
        env.insert(QStringLiteral("PINKEYS_FUZZ_JOBS"), QString::number(QThread::idealThreadCount()));
        if (const QString launcher = QStringLiteral(PINKEYS_COMPILER_LAUNCHER); !launcher.isEmpty()) {
            env.insert(QStringLiteral("CMAKE_CXX_COMPILER_LAUNCHER"), launcher);
            env.insert(QStringLiteral("CMAKE_C_COMPILER_LAUNCHER"), launcher);
        }
        const Result build =
            Run(QStringLiteral("bash"), {kSourceDir + QStringLiteral("/fuzz/build.sh")}, env, 50 * 60 * 1000);
        QVERIFY2(build.finished && build.exitCode == 0, qPrintable(Tail(build.output)));
    }

    void runsOverItsExamples_data() {
        QTest::addColumn<QString>("target");
        for (const QString& target : Targets())
            QTest::newRow(qPrintable(target)) << target;
    }

    // A few seconds of fuzzing from the examples: each example is run first, then variations of them.
    void runsOverItsExamples() {
        QFETCH(QString, target);
        const QString examples = kSourceDir + QStringLiteral("/fuzz/%1/examples").arg(target);
        const qsizetype exampleCount = QDir(examples).entryList(QDir::Files).size();
        QVERIFY2(exampleCount > 0, qPrintable(QStringLiteral("no starting inputs in %1").arg(examples)));

        // New inputs go to a corpus of this run only, crash files to the build folder, as fuzz/run.sh does.
        QTemporaryDir corpus;
        QVERIFY(corpus.isValid());
        const QString artifacts = kBuildDir + QStringLiteral("/artifacts/%1/").arg(target);
        QVERIFY(QDir().mkpath(artifacts));
        const Result run = Run(kBuildDir + QStringLiteral("/bin/fuzz_") + target,
                               {QStringLiteral("-max_total_time=%1").arg(kSecondsPerTarget),
                                QStringLiteral("-timeout=60"), QStringLiteral("-print_final_stats=1"),
                                QStringLiteral("-artifact_prefix=") + artifacts, corpus.path(), examples},
                               QProcessEnvironment::systemEnvironment(), (kSecondsPerTarget + 120) * 1000);
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(Tail(run.output)));

        // The examples were run, and more.
        static const QRegularExpression executed(QStringLiteral("^stat::number_of_executed_units: *(\\d+)$"),
                                                 QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = executed.match(run.output);
        QVERIFY2(match.hasMatch(), qPrintable(Tail(run.output)));
        QVERIFY2(match.captured(1).toLongLong() > exampleCount, qPrintable(Tail(run.output)));
    }
};

QTEST_GUILESS_MAIN(TestFuzzTargets)
#include "TestFuzzTargets.moc"
