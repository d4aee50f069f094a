#pragma once

#include <QObject>

namespace pinkeys {

class Clock;
class Dialogs;
class ScreenCapture;
class TForm1;

// The main window's two ways into the screen picker: the button btnGetXY fills edtabsx and edtabsy
// with the picked point, and a click into edtpara picks a point for the script operation that clicks
// at a position. Owned by the main window; the seams outlive it. GUI thread only.
class PickerCallers : public QObject {
    Q_OBJECT
public:
    PickerCallers(TForm1& form, Dialogs& dialogs, Clock& clock, ScreenCapture& screen);

    void btnGetXYClick();
    void edtparaClick();

private:
    TForm1& form_;
    Dialogs& dialogs_;
    Clock& clock_;
    ScreenCapture& screen_;
};

} // namespace pinkeys
