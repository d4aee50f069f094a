#pragma once

#include "device/DeviceSession.h"

#include <QObject>
#include <QString>

#include <optional>

namespace pinkeys {

class EventLog;

// The maintenance commands of a device: read a pin's key value, restart, clear the configuration,
// firmware-update mode (three ways), the LED, the two device-side delays; and the joystick test
// program. Each builds its report from plain values and sends it through the session to a device (the
// current one when none is named), without waiting for an answer. GUI thread only; the session and
// the log must outlive it.
class DeviceMaintenance : public QObject {
    Q_OBJECT
public:
    using Device = std::optional<DeviceSession::Id>;

    DeviceMaintenance(DeviceSession& session, EventLog& log, QObject* parent = nullptr);

    // The program the joystick test starts, looked up on PATH at each start.
    static constexpr char JoystickTestProgram[] = "jstest-gtk";

    // The pin at `pinIndex` (0 to 9); nothing is sent for -1 (no pin).
    void readKeycode(int pinIndex, Device device = {});
    void restart(Device device = {});
    void clearConfig(Device device = {});
    void firmwareUpdate(Device device = {});
    void firmwareUpdateBoot(Device device = {});
    void firmwareUpdateLabel(Device device = {});
    // Throws ConversionError when the text holds no whole number; nothing is sent then.
    void setLed(const QString& text, Device device = {});
    // The delays from their typed texts; a text that is no whole number sends the default and returns
    // the text its field is set back to.
    std::optional<QString> setInputDelay(const QString& text, Device device = {});
    std::optional<QString> setEnterDelay(const QString& text, Device device = {});
    // Starts the joystick test program without a shell; logs one line when it is not installed or
    // cannot be started.
    void openJoystickTest();

private:
    DeviceSession& session_;
    EventLog& log_;
};

} // namespace pinkeys
