#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace pinkeys {

// A device as the command line names it: its place in the list (from 0), serial, alias and node.
struct DeviceCandidate {
    int index = 0;
    QString serial;
    QString alias;
    QString node;
};

// Which device a DEVICE argument names, or why none.
struct DeviceChoice {
    // Into the candidates; -1 when none was chosen.
    int index = -1;
    // What went wrong, with the candidates listed; empty when a device was chosen.
    QString error;
};

// Finds the device `wanted` names among `candidates`, trying in turn: the exact serial, the exact alias
// (letter case ignored), the list index (a number), and a unique part of the serial, the alias or the
// node (letter case ignored; not for a number, which names an index only). An empty wanted takes the only device, or `current` (an index, -1 for none)
// when there are several. A wanted that fits more than one device at the first step that fits any, or
// none at all, is an error that lists the candidates. Pure.
DeviceChoice ChooseDevice(const QString& wanted, const std::vector<DeviceCandidate>& candidates, int current = -1);

// "0  serial  alias  node" lines, one per candidate, for error messages.
QString DescribeCandidates(const std::vector<DeviceCandidate>& candidates);

} // namespace pinkeys
