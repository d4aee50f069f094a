#pragma once

#include <QApplication>
#include <QStringList>

#include <exception>
#include <utility>

// The application of test_keyconfig: like the tool's own, it catches an exception that leaves an event
// handler, and records the text its error box would show.
class ErrorBoxApplication : public QApplication {
public:
    ErrorBoxApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            errors_ << QString::fromUtf8(error.what());
        }
        return false;
    }

    // The texts of the error boxes shown since the last call.
    static QStringList takeErrors() {
        auto* app = static_cast<ErrorBoxApplication*>(QCoreApplication::instance());
        return std::exchange(app->errors_, {});
    }

private:
    QStringList errors_;
};
