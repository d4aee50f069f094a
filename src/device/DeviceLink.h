#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

namespace pinkeys {

class HidController;
class HidDevice;
class TForm1;

// Keeps DevListBox in step with the plugged-in devices, selects and binds the first one, asks it for its
// identity, and writes output reports to the selected entry. GUI thread only.
class DeviceLink : public QObject {
    Q_OBJECT
public:
    DeviceLink(TForm1& form, HidController& controller, QObject* parent = nullptr);
    ~DeviceLink() override;

    // Writes one 64-byte output report (length <= 64, the rest sent as 0) to the device of the selected
    // DevListBox entry, report-ID byte 0 first; silent when there is none. Logs the write in product mode.
    void SendReport(const std::uint8_t* bytes, int length);

    // The identity request: empties edtDevid, then sends command 0x22.
    void btnReadDEVIDClick();

    // Receives the pin code of every "run this pin's script" report (code 0x24).
    void setRunPinScript(std::function<void(int pinCode)> runPinScript);

    void HidCtlDeviceChange();
    bool HidCtlEnumerate(HidDevice& device, int index);
    void DevListBoxClick();
    void BindDataHandler();
};

} // namespace pinkeys
