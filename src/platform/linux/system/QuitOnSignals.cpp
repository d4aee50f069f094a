#include "platform/linux/system/QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pinkeys {
namespace {

// The pipe the handler writes into: process-wide, as the handlers are.
int gPipe[2] = {-1, -1};

extern "C" void WriteSignalToPipe(int signalNumber) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request to quit: the byte may be dropped.
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitOnSignals::QuitOnSignals(std::initializer_list<int> signalNumbers, QObject* parent) : QObject(parent) {
    if (gPipe[0] != -1 || ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (gPipe[0] == -1)
            qWarning("pinkeys: cannot catch signals: %s", std::strerror(errno));
        return;
    }
    struct sigaction action {};
    action.sa_handler = WriteSignalToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : signalNumbers) {
        Installed previous{signalNumber, {}};
        if (::sigaction(signalNumber, &action, &previous.action) == 0)
            installed_.push_back(previous);
    }
    notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignals::readPipe);
}

QuitOnSignals::~QuitOnSignals() {
    if (!notifier_)
        return;
    for (const Installed& previous : installed_)
        ::sigaction(previous.signalNumber, &previous.action, nullptr);
    delete notifier_;
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}

void QuitOnSignals::readPipe() {
    unsigned char bytes[16];
    if (::read(gPipe[0], bytes, sizeof bytes) <= 0)
        return;
    // exit(), not quit(): a window that refuses to close must not keep the process.
    QCoreApplication::exit(0);
}

} // namespace pinkeys
