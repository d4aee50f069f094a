#pragma once

#include <QApplication>

namespace pinkeys {

class Dialogs;

// The application object. An exception that escapes an event handler or slot ends that handler only:
// it is shown in the standard error box (an object that is no std::exception with an empty text) and
// the event loop goes on. GUI thread.
class PinkeysApplication : public QApplication {
    Q_OBJECT
public:
    PinkeysApplication(int& argc, char** argv);

    // The error box; not owned, must outlive its use here. Without one the error goes to stderr.
    void setErrorDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void showError(const QString& text);

    Dialogs* dialogs_ = nullptr;
};

} // namespace pinkeys
