/*
 * Decides which XKB names describe the session's keyboard layout. GatherConfiguredLayoutSources
 * does the outside work, reading the environment and running localectl, and ConfiguredRuleNames
 * then picks one source from what was gathered, passing the printed text to ParseLocalectlStatus.
 * Choice and parsing therefore work on plain strings, without a process or the environment.
 */
#include "platform/linux/wayland/XkbRuleNames.h"

#include <QProcess>
#include <QStringList>

namespace pinkeys {

XkbRuleNames ConfiguredRuleNames(const ConfiguredLayoutSources& sources) {
    // The names come from one source as a set and are not mixed: with XKB_DEFAULT_OPTIONS set but
    // no layout, those options are dropped too.
    if (!sources.environment.layout.trimmed().isEmpty())
        return sources.environment;
    XkbRuleNames names = ParseLocalectlStatus(sources.localectlStatus);
    if (names.layout.isEmpty())
        return {};
    return names;
}

XkbRuleNames ParseLocalectlStatus(const QString& status) {
    XkbRuleNames names;
    const QStringList lines = status.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Only the first colon splits the line, so a value may hold more: "X11 Options:
        // grp:alt_shift_toggle" gives "grp:alt_shift_toggle".
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QLatin1String("X11 Layout"))
            names.layout = value;
        else if (key == QLatin1String("X11 Model"))
            names.model = value;
        else if (key == QLatin1String("X11 Variant"))
            names.variant = value;
        else if (key == QLatin1String("X11 Options"))
            names.options = value;
    }
    // localectl prints "n/a" for a layout that is not set.
    if (names.layout == QLatin1String("n/a"))
        return {};
    return names;
}

ConfiguredLayoutSources GatherConfiguredLayoutSources() {
    ConfiguredLayoutSources sources;
    sources.environment.rules = qEnvironmentVariable("XKB_DEFAULT_RULES");
    sources.environment.model = qEnvironmentVariable("XKB_DEFAULT_MODEL");
    sources.environment.layout = qEnvironmentVariable("XKB_DEFAULT_LAYOUT");
    sources.environment.variant = qEnvironmentVariable("XKB_DEFAULT_VARIANT");
    sources.environment.options = qEnvironmentVariable("XKB_DEFAULT_OPTIONS");
    if (!sources.environment.layout.isEmpty())
        return sources;
    QProcess localectl;
    localectl.start(QStringLiteral("localectl"), {QStringLiteral("status")}, QIODevice::ReadOnly);
    // A missing program, a timeout, a crash and a non-zero exit all leave the status empty, which
    // parses to no layout and so ends in the defaults.
    if (localectl.waitForStarted(2000) && localectl.waitForFinished(2000) &&
        localectl.exitStatus() == QProcess::NormalExit && localectl.exitCode() == 0)
        sources.localectlStatus = QString::fromLocal8Bit(localectl.readAllStandardOutput());
    else
        localectl.kill();
    // Gives a killed process time to end before its QProcess is destroyed; after a normal finish
    // it returns at once.
    localectl.waitForFinished(500);
    return sources;
}

QString DescribeRuleNames(const XkbRuleNames& names) {
    const QString layout = names.layout.isEmpty() ? QStringLiteral("us") : names.layout;
    return names.variant.isEmpty() ? layout : QStringLiteral("%1 (%2)").arg(layout, names.variant);
}

} // namespace pinkeys
