#pragma once

#include <QObject>

namespace pinkeys {

class DeviceMaintenance;
class TForm1;

// The window's maintenance controls: each handler reads its controls, calls the maintenance command of
// the current device, and puts a delay field back to its default when its text was no whole number.
// Connects itself to the controls. GUI thread only; the form and the commands must outlive it.
class MaintenanceBinding : public QObject {
    Q_OBJECT
public:
    MaintenanceBinding(TForm1& form, DeviceMaintenance& maintenance, QObject* parent = nullptr);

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
    void btnOpenCpClick();
    void btnTouchClick() {}

private:
    TForm1& form_;
    DeviceMaintenance& maintenance_;
};

} // namespace pinkeys
