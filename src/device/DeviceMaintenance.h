#pragma once

#include "device/CommandTemplates.h"

#include <QObject>

namespace pinkeys {

class DeviceLink;
class TForm1;

// The maintenance commands of the main window: read a pin's key value, restart, clear the
// configuration, firmware-update mode (three ways), the LED, the two device-side delays, and the
// joystick test program. Connects itself to those controls; each handler reads its controls, builds the
// report and sends it through the link, without waiting for an answer. GUI thread only; the form and the
// link must outlive it.
class DeviceMaintenance : public QObject {
    Q_OBJECT
public:
    DeviceMaintenance(TForm1& form, DeviceLink& link, QObject* parent = nullptr);

    // The program started by btnOpenCp, looked up on PATH at each click.
    static constexpr char JoystickTestProgram[] = "jstest-gtk";

    void btnReadKeycodeClick();
    void btnRebootClick();
    void btnrestartClick();
    void btnSetdefClick();
    void btnDFUClick();
    void Button2Click();
    void Label6DblClick();
    // Throws ConversionError when edtpin holds no whole number; nothing is sent then.
    void Button4Click();
    void btnsetinputdelayClick();
    void btnSetEnterDelayClick();
    // Starts the joystick test program without a shell; logs one line when it is not installed or
    // cannot be started. Sends nothing.
    void btnOpenCpClick();
    void btnTouchClick() {}

private:
    void send(const OutputReport& report);

    TForm1& form_;
    DeviceLink& link_;
};

} // namespace pinkeys
