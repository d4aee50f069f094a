#pragma once

#include <QString>
#include <QStringList>

namespace pinkeys {

// The folder where every pinkeys-devsim publishes its socket: "pinkeys-devsim" in the user's runtime
// directory, or /tmp/pinkeys-devsim-<uid> without one. Both sides find it without options.
QString devsimSocketFolder();

// Creates the folder with mode 0700 when missing. Fails, with a reason, when it is not a directory
// owned by this user; takes group and other access away from one of ours.
bool prepareDevsimSocketFolder(QString* error = nullptr);

// The full paths of the sockets in the folder, sorted by name.
QStringList devsimSocketPaths();

// True when the peer of a connected local socket runs as this user (SO_PEERCRED).
bool devsimPeerIsSameUser(qintptr socketDescriptor);

} // namespace pinkeys
