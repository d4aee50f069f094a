#pragma once

#include "keyconfig/PinSlots.h"

#include <QObject>

namespace pinkeys {

class Clock;
class DeviceLink;
class TForm1;

// Sends the filled pin slots again in slot order, with a pause after each write, while the window
// keeps handling events. The batch sends the slots as they were when it started. btnpi is disabled
// while a batch runs, and the link holds back every other report until the pause after the last batch
// write is over. GUI thread only; the form, link, slots and clock must outlive the batch.
class PinBatch : public QObject {
    Q_OBJECT
public:
    static constexpr int PauseMs = 300;

    PinBatch(TForm1& form, DeviceLink& link, const PinSlots& pinSlots, Clock& clock,
             QObject* parent = nullptr);
    // A batch cut short lets the held reports go.
    ~PinBatch() override;

    // Starts a batch; does nothing while one runs.
    void btnpiClick();
    bool running() const { return running_; }

private:
    void sendFrom(int position);
    void finish();

    TForm1& form_;
    DeviceLink& link_;
    const PinSlots& pinSlots_;
    Clock& clock_;
    PinSlots::Table batch_{};
    bool running_ = false;
};

} // namespace pinkeys
