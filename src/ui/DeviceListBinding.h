#pragma once

#include "device/DeviceSession.h"

#include <QObject>

namespace pinkeys {

class TForm1;

// The window's face of the device session: DevListBox lists the session's devices and picks the
// current one, btnReadDEVID asks for the identity, and what the devices report is applied to the
// window (edtDevid, the pages of the board variant, the pin selector, edtIRcode). GUI thread only; the
// form and the session must outlive it.
class DeviceListBinding : public QObject {
    Q_OBJECT
public:
    DeviceListBinding(TForm1& form, DeviceSession& session, QObject* parent = nullptr);

    // Empties edtDevid and asks the current device for its identity (also F9).
    void btnReadDEVIDClick();
    // Makes the entry chosen in DevListBox the current device, which logs its identifiers. Runs
    // whenever the user makes another entry the current one (mouse or keyboard) or clicks the current
    // one.
    void DevListBoxClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDevices();
    void identityRequested(DeviceSession::Id device);
    void applyReport(const DecodedInputReport& report);
    void currentRowChanged();
    void itemClicked();

    TForm1& form_;
    DeviceSession& session_;
    bool rebuilding_ = false;
    // The current row when the mouse button went down on the list.
    int rowAtPress_ = -1;
};

} // namespace pinkeys
