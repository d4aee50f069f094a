#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace pinkeys {

// The program built for tests (pinkeys-autoanswer) on the offscreen platform, with no X display (no hot
// key): message boxes answer at once and print themselves on stderr. `extra` is added to the
// environment. Killed when it goes, if still running.
class AutoAnswerProgram : public QProcess {
public:
    AutoAnswerProgram(const QString& runtimeDir, const QString& appDir, const QString& logFile,
                      const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(extra);
        setProcessEnvironment(env);
        start(QStringLiteral(PINKEYS_AUTOANSWER_BIN),
              {QStringLiteral("--app-dir"), appDir, QStringLiteral("--log-file"), logFile});
    }
    ~AutoAnswerProgram() override {
        if (state() != NotRunning) {
            kill();
            waitForFinished(5000);
        }
    }
};

} // namespace pinkeys
