#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs xdotool and returns its output, trimmed. A search walks the window tree while programs make and
// destroy windows; a window that goes away under it ends the walk with an X error and an empty answer,
// which is asked again.
inline QString Xdotool(const QStringList& arguments) {
    for (int attempt = 0;; ++attempt) {
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        process.waitForFinished(20000);
        const QString output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        if (attempt == 9 || !process.readAllStandardError().contains("X Error"))
            return output;
    }
}
