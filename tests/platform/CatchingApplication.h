#pragma once

#include <QString>
#include <QStringList>

#include <exception>

namespace pinkeys {

// The errors caught so far by the application object of this test program, oldest first.
inline QStringList& CaughtErrors() {
    static QStringList errors;
    return errors;
}

// The application object of a test program. Like the tool's own, it ends an event handler that throws
// and goes on; instead of showing the error box it adds the error text to CaughtErrors() (an object that
// is no std::exception gives an empty text). Application is QCoreApplication or QApplication.
template <class Application> class CatchingApplication : public Application {
public:
    using Application::Application;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return Application::notify(receiver, event);
        } catch (const std::exception& error) {
            CaughtErrors().append(QString::fromUtf8(error.what()));
        } catch (...) {
            CaughtErrors().append(QString());
        }
        return false;
    }
};

} // namespace pinkeys
