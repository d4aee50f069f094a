#pragma once

#include <cstdint>
#include <functional>

namespace pinkeys {

class HidDevice;
class TForm1;

// The data handler of the bound device: logs each input report raw in product mode, decodes it and
// applies the result to the main window. GUI thread only; the form must outlive the dispatcher.
class InputReportDispatcher {
public:
    explicit InputReportDispatcher(TForm1& form);

    // Receives the pin code of every "run this pin's script" report; empty ignores them.
    void setRunPinScript(std::function<void(int pinCode)> runPinScript);

    // `data` holds `count` bytes (null or a negative count is taken as no data); any content is safe.
    void HandleInputReport(HidDevice& device, std::uint8_t reportId, const std::uint8_t* data, int count);

private:
    TForm1& form_;
    std::function<void(int)> runPinScript_;
};

} // namespace pinkeys
