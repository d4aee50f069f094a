// Prints the input reports per second that reach a GUI-thread handler through HidrawReader, and the
// context switches of an idle reader thread, an idle HID controller and the GUI thread over 5 seconds.
#include "device/DeviceIds.h"
#include "platform/linux/hid/HidrawController.h"
#include "platform/linux/hid/HidrawReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <set>
#include <thread>
#include <vector>

using pinkeys::HidrawReader;

namespace {

// Both the number the writer sends and the number at which the handler ends the event loop; the
// two must agree for throughput to return.
constexpr int kReports = 100000;
constexpr int kIdleSeconds = 5;

// Linux lists each thread of the process as a directory named by its thread ID, so comparing two
// of these sets shows which threads were started in between.
std::set<QString> threadIds() {
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return {tasks.begin(), tasks.end()};
}

// Returns -1 when the thread has gone or the field is missing. A line "voluntary_ctxt_switches:",
// a tab and 150 gives 150: the prefix includes the colon, and trimmed() removes the tab.
long long contextSwitches(const QString& tid, const char* field) {
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(tid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().toLongLong();
        }
    }
    return -1;
}

void throughput(const char* label, int reportLength) {
    int fds[2];
    // SOCK_SEQPACKET keeps message boundaries, so one write arrives as one report, whatever its
    // length.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        std::perror("socketpair");
        return;
    }
    int handled = 0;
    std::uint64_t checksum = 0;
    HidrawReader reader(fds[0], 65, true, [&](std::uint8_t id, const std::uint8_t* data, int count) {
        // Reading the ID, the first data byte and the length makes the handler touch what it was
        // given, and the printed sum keeps that work from being optimised away.
        checksum += id + data[0] + static_cast<std::uint64_t>(count);
        if (++handled == kReports) {
            QCoreApplication::quit();
        }
    });
    reader.start();
    std::thread device([&] {
        std::array<std::uint8_t, 65> report;
        report.fill(0x5A);
        report[0] = 0x01;
        for (int i = 0; i < kReports; ++i) {
            report[1] = static_cast<std::uint8_t>(i);
            // The socket blocks, so a full buffer holds the writer back instead of losing reports.
            // reportLength may be at most 65, the size of the array.
            if (::write(fds[1], report.data(), static_cast<std::size_t>(reportLength)) < 0) {
                break;
            }
        }
    });
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::exec();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    // The writer uses fds[1] and reportLength by reference, so it has to end before the
    // descriptors are closed and this function returns.
    device.join();
    // Comes before the close, so that the reader is not left working on a descriptor number the
    // system may hand out again.
    reader.stop();
    std::printf("%-28s %8d reports in %.3f s: %.0f reports/s, %.2f us/report (checksum %llu)\n", label,
                handled, seconds, handled / seconds, seconds * 1e6 / handled,
                static_cast<unsigned long long>(checksum));
    ::close(fds[0]);
    ::close(fds[1]);
}

void idle() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        std::perror("socketpair");
        return;
    }
    // Taken before the reader and the controller exist, so that every thread they start counts as
    // new.
    const std::set<QString> before = threadIds();
    HidrawReader reader(fds[0], 65, true, [](std::uint8_t, const std::uint8_t*, int) {});
    reader.start();
    pinkeys::HidrawController controller(pinkeys::HidIds{pinkeys::DeviceVendorId, pinkeys::DeviceProductId});
    QTimer::singleShot(100, [] { QCoreApplication::quit(); });
    QCoreApplication::exec(); // lets the controller's first deviceChange pass

    std::vector<QString> tids;
    for (const QString& tid : threadIds()) {
        if (!before.contains(tid)) {
            tids.push_back(tid);
        }
    }
    // On Linux the main thread's ID equals the process ID. That thread is already in the first
    // set, so it has to be added by hand.
    const QString gui = QString::number(::getpid());
    tids.push_back(gui);
    std::vector<long long> start;
    for (const QString& tid : tids) {
        // Voluntary switches are waits and nonvoluntary ones are preemptions; their sum is how
        // often the thread left the processor.
        start.push_back(contextSwitches(tid, "voluntary_ctxt_switches") +
                        contextSwitches(tid, "nonvoluntary_ctxt_switches"));
    }
    // This single timer is the GUI thread's only wake-up set here, so further switches come from
    // elsewhere.
    QTimer::singleShot(kIdleSeconds * 1000, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    for (std::size_t i = 0; i < tids.size(); ++i) {
        const long long end = contextSwitches(tids[i], "voluntary_ctxt_switches") +
                              contextSwitches(tids[i], "nonvoluntary_ctxt_switches");
        // The counts run from the thread's start, so only the difference belongs to the idle
        // period: 12 before and 15 after print 3.
        std::printf("idle %d s, thread %-8s %-22s context switches: %lld\n", kIdleSeconds,
                    qPrintable(tids[i]), tids[i] == gui ? "(GUI, one timer)" : "(new: reader)",
                    end - start[i]);
    }
    reader.stop();
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The same number of long and short reports shows how much of the cost depends on size. Each
    // call runs the event loop anew, which Qt allows after quit().
    throughput("65-byte reports with ID", 65);
    throughput("3-byte reports with ID", 3);
    idle();
    return 0;
}
