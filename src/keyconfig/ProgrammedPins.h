#pragma once

#include "device/DeviceSession.h"
#include "keyconfig/KeyConfigReport.h"
#include "keyconfig/KeyConfigSettings.h"

#include <QString>

namespace pinkeys {

// The tool's memory of what it wrote into each device: the device cannot be read back. Told by the
// programming paths after each pin configuration has gone out. GUI thread only.
class ProgrammedPins {
public:
    virtual ~ProgrammedPins() = default;
    // A pin configuration built from `settings` went to `device` as `report`. Returns why it could not
    // be kept, empty when it was.
    virtual QString programmed(const SessionDevice& device, const KeyConfigSettings& settings,
                               const KeyConfigReport& report) = 0;
    // A stored report went to `device` again (the batch).
    virtual QString resent(const SessionDevice& device, const KeyConfigReport& report) = 0;
};

} // namespace pinkeys
