#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pinkeys {

class HidController;
class HidDevice;
class InputReportDispatcher;
class TForm1;

// Keeps DevListBox in step with the plugged-in devices, selects and binds the first one, asks it for its
// identity, and writes output reports to the selected entry. GUI thread only. The form and the controller
// must outlive the link; the link hands every device it reserved back to the controller when it ends.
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

private:
    HidDevice* selectedDevice() const;
    void checkInAll();

    TForm1& form_;
    HidController& controller_;
    std::unique_ptr<InputReportDispatcher> dispatcher_;
    // One per DevListBox row, in row order: the reserved device, or null when the reservation failed.
    std::vector<HidDevice*> entries_;
    bool newDeviceFound_ = false;
    bool accessDeniedLogged_ = false;
};

} // namespace pinkeys
