/*
 * Puts a catch around Qt's delivery of every event, so that an exception is reported through the
 * dialogs set beforehand, or as a warning when none are set.
 */
#include "app/PinkeysApplication.h"

#include "platform/Dialogs.h"

#include <exception>

namespace pinkeys {

PinkeysApplication::PinkeysApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool PinkeysApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
    } catch (...) {
        showError(QString());
    }
    // Reached only after an exception: the event counts as not handled.
    return false;
}

void PinkeysApplication::showError(const QString& text) {
    if (dialogs_)
        dialogs_->showError(text);
    else
        qWarning("pinkeys: %s", qUtf8Printable(text));
}

} // namespace pinkeys
