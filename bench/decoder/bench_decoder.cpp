// Prints input reports per second through the device session into a real TForm1,
// first outside product mode, then with the raw log of product mode, and the resident memory around the
// product-mode run (the event log keeps at most TForm1::MaxLogLines lines, so it must stay flat).

#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "device/InputReportDecoder.h"
#include "platform/AppPaths.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeHidController.h"
#include "ui/DeviceListBinding.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Report = std::array<std::uint8_t, 64>;

long RssKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// What a working device sends most: pin presses and releases, acknowledgements, identity, log text.
std::vector<Report> Mix() {
    std::vector<Report> reports;
    for (int pin = 1; pin <= 10; ++pin) {
        for (bool pressed : {true, false}) {
            Report r{};
            r[0] = 0x23;
            r[pin] = 1;
            r[32] = 0xA1;
            r[33] = 0xBB;
            r[35] = pressed ? static_cast<std::uint8_t>(1U << (pin - 1) & 0xFF) : 0;
            r[34] = pressed ? static_cast<std::uint8_t>(1U << (pin - 1) >> 8) : 0;
            reports.push_back(r);
        }
    }
    Report ack{};
    ack[0] = 0x10;
    reports.push_back(ack);
    Report identity{};
    identity[0] = 0x22;
    identity[4] = 0x01;
    identity[14] = 0x8A;
    identity[15] = 0x99;
    reports.push_back(identity);
    Report log{};
    log[0] = 0xF0;
    for (int i = 1; i < 40; ++i)
        log[i] = static_cast<std::uint8_t>('a' + i % 26);
    reports.push_back(log);
    return reports;
}

// The time includes writing the logged lines into the event log widget.
double Run(pinkeys::TForm1& form, pinkeys::DeviceSession& session, pinkeys::DeviceSession::Id device,
           const std::vector<Report>& mix, int count) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const Report& r = mix[static_cast<std::size_t>(i) % mix.size()];
        session.handleInputReport(device, 0, r.data(), static_cast<int>(r.size()));
    }
    form.FlushLog();
    return count / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
}

double DecodeOnly(const std::vector<Report>& mix, int count) {
    QElapsedTimer timer;
    timer.start();
    qsizetype lines = 0;
    for (int i = 0; i < count; ++i) {
        const Report& r = mix[static_cast<std::size_t>(i) % mix.size()];
        lines += pinkeys::DecodeInputReport(pinkeys::InputReport::FromBytes(0, r.data(), 64), true)
                     .logLines.size();
    }
    const double rate = count / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
    return lines > 0 ? rate : 0;
}

} // namespace

// Arguments: [reports per run, default 20000]
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 20000;

    QTemporaryDir appDir;
    pinkeys::SetAppDirOverride(appDir.path());
    pinkeys::FakeClock clock;
    pinkeys::EventLog eventLog(clock);
    pinkeys::TForm1 form(true, eventLog);
    form.show();
    pinkeys::FakeHidController controller;
    pinkeys::DeviceSession session(controller, eventLog);
    pinkeys::DeviceListBinding deviceList(form, session);
    controller.plug();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const pinkeys::DeviceSession::Id device = session.devices().at(0).id;
    const std::vector<Report> mix = Mix();

    std::printf("reports per run: %d, a mix of %zu kinds\n", count, mix.size());
    std::printf("decoder alone:                  %10.0f reports/s\n", DecodeOnly(mix, count * 10));
    std::printf("dispatched, normal mode:        %10.0f reports/s\n", Run(form, session, device, mix, count));

    QFile marker(appDir.filePath(QStringLiteral(".key")));
    if (!marker.open(QIODevice::WriteOnly))
        return 1;
    std::printf("dispatched, product mode:       %10.0f reports/s\n", Run(form, session, device, mix, count));
    // Fill the event log up to its cap (it trims itself below the cap once it is full), then measure
    // memory around more runs.
    qsizetype logged = 0;
    QObject::connect(&form, &pinkeys::TForm1::lineLogged, [&logged] { ++logged; });
    while (logged < pinkeys::TForm1::MaxLogLines)
        Run(form, session, device, mix, 1000);
    // Memory is flat when it stops growing from one run to the next once the log is full.
    for (int round = 1; round <= 8; ++round) {
        const long before = RssKiB();
        const double full = Run(form, session, device, mix, count);
        const long after = RssKiB();
        std::printf("dispatched, product mode, full log, round %d: %6.0f reports/s; RSS %ld -> %ld KiB; "
                    "log lines %d (cap %d)\n",
                    round, full, before, after, form.Memo1->blockCount(), pinkeys::TForm1::MaxLogLines);
    }
    // The same with the log written every 1000 reports, as the flush timer does while a device streams.
    for (int round = 1; round <= 4; ++round) {
        const long before = RssKiB();
        QElapsedTimer timer;
        timer.start();
        for (int done = 0; done < count; done += 1000)
            Run(form, session, device, mix, 1000);
        const double rate = count / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
        const long after = RssKiB();
        std::printf(
            "dispatched, product mode, full log, batches of 1000, round %d: %6.0f reports/s; RSS %ld -> "
            "%ld KiB; log lines %d\n",
            round, rate, before, after, form.Memo1->blockCount());
    }
    return 0;
}
