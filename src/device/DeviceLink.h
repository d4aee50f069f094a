#pragma once

#include <QObject>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace pinkeys {

class HidController;
class HidDevice;
class InputReportDispatcher;
class TForm1;

// Keeps DevListBox in step with the plugged-in devices, selects and binds the first one, asks it for its
// identity, and writes output reports to the selected entry. Every output report of the tool goes
// through this link. GUI thread only. The form and the controller must outlive the link; the link hands
// every device it reserved back to the controller when it ends.
class DeviceLink : public QObject {
    Q_OBJECT
public:
    DeviceLink(TForm1& form, HidController& controller, QObject* parent = nullptr);
    ~DeviceLink() override;

    // Writes one 64-byte output report (length <= 64, the rest sent as 0) to the device of the selected
    // DevListBox entry, report-ID byte 0 first; silent when there is none. Logs the write in product mode.
    // While a batch runs, the report is held back and written when the batch ends, to the device that
    // was selected when it was asked for (unless that device has gone).
    void SendReport(const std::uint8_t* bytes, int length);

    // The writes of a batch of reports with pauses between them (btnpi). SendBatchReport writes at once
    // and starts holding back every other report; EndBatch, called once the pause after the last batch
    // write is over, writes the held reports in the order they were asked for.
    void SendBatchReport(const std::uint8_t* bytes, int length);
    void EndBatch();

    // The identity request: empties edtDevid, then sends command 0x22.
    void btnReadDEVIDClick();

    // Receives the pin code of every "run this pin's script" report (code 0x24).
    void setRunPinScript(std::function<void(int pinCode)> runPinScript);

    void HidCtlDeviceChange();
    bool HidCtlEnumerate(HidDevice& device, int index);
    // Logs the identifiers of the selected entry's device. Runs after each rebuild and whenever the user
    // makes another entry the current one (mouse or keyboard) or clicks the current one.
    void DevListBoxClick();
    void BindDataHandler();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeldReport {
        HidDevice* device;
        std::array<std::uint8_t, 64> bytes;
        int length;
    };

    HidDevice* selectedDevice() const;
    bool listed(const HidDevice* device) const;
    void checkInAll();
    void bind(HidDevice& device);
    void write(HidDevice* device, const std::uint8_t* bytes, int length);
    void currentRowChanged();
    void itemClicked();

    TForm1& form_;
    HidController& controller_;
    std::unique_ptr<InputReportDispatcher> dispatcher_;
    // One per DevListBox row, in row order: the reserved device, or null when the reservation failed.
    std::vector<HidDevice*> entries_;
    // The listed devices that have the dispatcher; they keep it through rebuilds while they stay listed.
    std::vector<HidDevice*> bound_;
    bool newDeviceFound_ = false;
    bool accessDeniedLogged_ = false;
    bool rebuilding_ = false;
    // The current row when the mouse button went down on the list.
    int rowAtPress_ = -1;
    bool batchRunning_ = false;
    std::deque<HeldReport> held_;
};

} // namespace pinkeys
