#pragma once

#include "cli/DoctorChecks.h"

#include <QByteArray>
#include <QString>

namespace pinkeys {

// Where the running tool's instance lock is: the abstract socket name its guard listens under and the
// lock file that records who holds it.
struct InstanceLockPlace {
    QByteArray socketName;
    QString lockFile;
};

// Looks at this machine and session for `pinkeys doctor`: the tool's hidraw nodes (udev, opening only
// the tool's own), the udev rule, logind's record of this user, the session's variables, the X display
// ($DISPLAY: XTest, the XEmbed tray), the D-Bus session bus (StatusNotifierWatcher), the holder of the
// instance lock, and the simulator sockets. Asks nothing that can block for long; main thread.
DoctorEnvironment GatherDoctorEnvironment(const InstanceLockPlace& lock);

// The file names the udev rule may be installed under, most specific first.
QStringList UdevRuleLocations();

// logind's state of a user from the text of its record /run/systemd/users/UID ("STATE=active" and
// other lines); empty when the text has none.
QString LoginStateFromRecord(const QByteArray& record);

} // namespace pinkeys
