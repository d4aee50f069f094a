// Prints the time of one picker snapshot through the Screenshot portal (the real xdg-desktop-portal and
// the tests' mock back end, which hands out a PNG of the whole screen) against Qt's grab on X11, and the
// cost of one injected key through the portal's remote desktop session on the calling thread with the
// time until the back end has it.
#include "platform/linux/portal/PortalInputInjector.h"
#include "platform/linux/portal/RemoteDesktopSession.h"
#include "platform/linux/qt/PortalScreenCapture.h"
#include "platform/linux/qt/QtScreenCapture.h"
#include "support/PortalBus.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace pinkeys;

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

qint64 MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class UnreadableScreen : public ScreenCapture {
public:
    explicit UnreadableScreen(QSize size) : size_(size) {}
    QImage grabScreen() override { return {}; }
    QRgb livePixel(int, int) override { return 0xff000000; }
    QSize screenSize() const override { return size_; }

private:
    QSize size_;
};

template <typename Grab> double SnapshotMs(Grab grab, int rounds, QSize* size) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QImage image = grab();
        times.push_back(timer.nsecsElapsed() / 1e6);
        *size = image.size();
    }
    return Median(times);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QtScreenCapture qtCapture;
    const QSize screen = qtCapture.screenSize();
    constexpr int Rounds = 20;

    QSize grabbed;
    const double qtMs = SnapshotMs([&] { return qtCapture.grabScreen(); }, Rounds, &grabbed);
    std::printf("snapshot, Qt grab (%s): %.2f ms median of %d, %dx%d\n", qPrintable(app.platformName()), qtMs,
                Rounds, grabbed.width(), grabbed.height());

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("desktop.png"));
    QImage desktop(screen, QImage::Format_RGB32);
    for (int y = 0; y < desktop.height(); ++y) {
        for (int x = 0; x < desktop.width(); ++x)
            desktop.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x ^ y) & 0xff));
    }
    desktop.save(png);
    PortalBus bus({.screenshot = png});
    if (!bus.error().isEmpty()) {
        std::fprintf(stderr, "bench_portal: %s\n", qPrintable(bus.error()));
        return 1;
    }
    const QDBusConnection connection = bus.connection();
    UnreadableScreen unreadable(screen);
    PortalScreenCapture portal(
        unreadable, [connection] { return connection; }, std::chrono::seconds(10));
    const double portalMs = SnapshotMs([&] { return portal.grabScreen(); }, Rounds, &grabbed);
    std::printf("snapshot, Screenshot portal (mock back end, PNG %dx%d): %.2f ms median of %d, %dx%d\n",
                screen.width(), screen.height(), portalMs, Rounds, grabbed.width(), grabbed.height());

    QString error;
    const std::shared_ptr<RemoteDesktopSession> session =
        RemoteDesktopSession::start(connection, std::chrono::seconds(10), &error);
    if (!session) {
        std::fprintf(stderr, "bench_portal: %s\n", qPrintable(error));
        return 1;
    }
    PortalInputInjector injector(session, {QRect(QPoint(), screen), QPoint()});
    // A key as a script types it: held 20 ms; the cost is the time spent in the injector, beyond the hold.
    constexpr int Keys = 200;
    qint64 spentNs = 0;
    for (int i = 0; i < Keys; ++i) {
        QElapsedTimer timer;
        timer.start();
        injector.characterDown(U'a');
        spentNs += timer.nsecsElapsed();
        QThread::msleep(20);
        timer.start();
        injector.characterUp(U'a');
        spentNs += timer.nsecsElapsed();
        QThread::msleep(20);
    }
    std::printf("injected key through the portal, beyond its 20 ms hold: %.1f us (down and up, %d keys)\n",
                spentNs / 1e3 / Keys, Keys);
    // Keys without holds: each call waits for the portal's answer to the one before.
    constexpr int Burst = 500;
    QElapsedTimer burst;
    burst.start();
    for (int i = 0; i < Burst; ++i) {
        injector.characterDown(U'a');
        injector.characterUp(U'a');
    }
    std::printf("injected key through the portal, without holds: %.1f us (down and up, %d keys)\n",
                burst.nsecsElapsed() / 1e3 / Burst, Burst);

    // Latency: a lone key press after a pause, until the back end logs it.
    QThread::msleep(500);
    const std::size_t before = bus.calls().size();
    std::vector<qint64> sent;
    for (int i = 0; i < 30; ++i) {
        sent.push_back(MonotonicNs());
        injector.characterDown(U'b');
        injector.characterUp(U'b');
        QThread::msleep(20);
    }
    QThread::msleep(300);
    std::vector<double> latencies;
    const std::vector<PortalCall> calls = bus.calls();
    std::size_t press = 0;
    for (std::size_t i = before; i < calls.size() && press < sent.size(); ++i) {
        if (calls[i].text() == QStringLiteral("NotifyKeyboardKeysym 0x62 1"))
            latencies.push_back((calls[i].ns - sent[press++]) / 1e6);
    }
    std::printf("key press to the back end (through xdg-desktop-portal): %.2f ms median of %zu\n",
                Median(latencies), latencies.size());
    return 0;
}
