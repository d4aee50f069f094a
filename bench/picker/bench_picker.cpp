// Prints the cost of one pointer move in the picker and the time from a click on btnGetXY to the
// picker on the screen. Allocations are counted through a replaced global operator new and, outside
// sanitizer builds, through the C allocator as well (Qt's containers allocate with malloc).
#include "device/EventLog.h"
#include "picker/PickerCallers.h"
#include "picker/PickerContext.h"
#include "picker/TForm2.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeScreenCapture.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/linux/qt/QtScreenCapture.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {
// Both counters are constant-initialised, so allocations made by static constructors before main
// are counted correctly, and atomic because other threads allocate too. Where malloc is replaced
// below, a plain new raises both counters, since Allocate calls malloc; an aligned new raises only
// newCalls, because aligned_alloc is not replaced.
std::atomic<long long> newCalls{0};
std::atomic<long long> mallocCalls{0};

void* Allocate(std::size_t n) {
    ++newCalls;
    // malloc(0) may return null, which would be taken for exhaustion here, while operator new must
    // return a real pointer even for zero bytes.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t n, std::align_val_t align) {
    ++newCalls;
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc expects a size that is a multiple of the alignment, so n is rounded up: 100
    // bytes at alignment 64 give 163 / 64 * 64 = 128.
    if (void* p = std::aligned_alloc(a, (n + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return AllocateAligned(n, a);
}
// Memory from malloc and from aligned_alloc is released by the same free, so every form of delete
// below can ignore its size and alignment arguments.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

#if !defined(__SANITIZE_ADDRESS__)
// Also switches on the malloc column in Report. AddressSanitizer brings its own malloc, which
// these definitions would displace.
#define PICKER_BENCH_COUNTS_MALLOC 1
extern "C" {
// glibc's own entry points. Calling malloc by its usual name from the replacements would recurse
// without end. free needs no replacement, as the blocks still come from glibc's heap.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t n) {
    ++mallocCalls;
    return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) {
    ++mallocCalls;
    return __libc_calloc(count, n);
}
// Counts calls, so growing a block in place weighs as much as moving it.
void* realloc(void* p, std::size_t n) {
    ++mallocCalls;
    return __libc_realloc(p, n);
}
}
#endif

using namespace pinkeys;

namespace {

// The member initialisers read the counters, so declaring a Counts is what takes the snapshot.
struct Counts {
    long long news = newCalls;
    long long mallocs = mallocCalls;
};

void Report(const char* what, int moves, qint64 ns, const Counts& before) {
    // Taken before the first printf, so that whatever printing allocates is not charged to the
    // moves. With 50,000,000 ns for 200,000 moves the line shows 0.25 us/move.
    const Counts after;
    std::printf("%-52s %9.2f us/move  new %.3f/move", what, ns / 1000.0 / moves,
                double(after.news - before.news) / moves);
#ifdef PICKER_BENCH_COUNTS_MALLOC
    std::printf("  malloc %.3f/move", double(after.mallocs - before.mallocs) / moves);
#endif
    std::printf("\n");
}

// A pointer that walks across the screen in small steps, as a hand moves it: 3 device pixels right and
// 2 down per event, starting over at the top-left corner's neighbourhood near the edges.
QPoint MovePoint(int i, QSize screen) {
    const int stepsX = (screen.width() - 40) / 3;
    const int stepsY = (screen.height() - 40) / 2;
    // The shorter side limits the walk. At 1920x1080 there are min(626, 520) = 520 steps, the last
    // at (1577, 1058), and i = 520 is back at (20, 20). The screen must be at least 43 by 42
    // pixels, or steps is 0 and the modulo below divides by zero.
    const int steps = std::min(stepsX, stepsY);
    const int k = i % steps;
    return {20 + 3 * k, 20 + 2 * k};
}

// Handlers alone: the picker is not on the screen, so no repaint is scheduled.
void BenchHandlers(TForm2& picker, QSize screen) {
    const int moves = 200000;
    // Plain moves come first, because the press that starts the second pass stays in force until
    // Image1MouseUp after the loop.
    for (bool dragging : {false, true}) {
        if (dragging)
            picker.Image1MouseDown(Qt::LeftButton, 10, 10);
        // Runs after the press, so that first-time costs of dragging also fall outside the
        // measured part.
        for (int i = 0; i < 1000; ++i) // warm-up
            picker.Image1MouseMove(MovePoint(i, screen).x(), MovePoint(i, screen).y());
        const Counts before;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < moves; ++i) {
            const QPoint p = MovePoint(i, screen);
            picker.Image1MouseMove(p.x(), p.y());
        }
        Report(dragging ? "Image1MouseMove, dragging" : "Image1MouseMove", moves, timer.nsecsElapsed(),
               before);
    }
    picker.Image1MouseUp(Qt::LeftButton, 5, 5);
}

// Counts what the picker repaints.
class PaintCounter : public QObject {
public:
    long long pixels = 0;
    long long rects = 0;
    long long paints = 0;

protected:
    // Only watches: returning false lets the paint event go on to the picker, which then draws as
    // usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const QRegion& region = static_cast<QPaintEvent*>(event)->region();
            ++paints;
            for (const QRect& r : region) {
                ++rects;
                // The rectangles of a QRegion do not overlap, so their areas add up without
                // counting a pixel twice.
                pixels += qint64(r.width()) * r.height();
            }
        }
        return false;
    }
};

// The whole path of a move: the event, the handler, the repaint of the dirty rectangles and the flush
// to the screen, one move at a time (the worst case: the window system usually merges moves).
void BenchEventPath(TForm2& picker, QSize screen) {
    // MovePoint gives device pixels while Qt's mouse events carry logical ones. At a ratio of 1.5
    // the point (23, 22) becomes (15.33, 14.67); QPointF keeps the fraction that a QPoint would
    // round away.
    const qreal dpr = picker.devicePixelRatioF();
    const int moves = 3000;
    for (bool dragging : {false, true}) {
        if (dragging)
            picker.Image1MouseDown(Qt::LeftButton, 10, 10);
        PaintCounter paints;
        picker.installEventFilter(&paints);
        const Counts before;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < moves; ++i) {
            const QPointF local = QPointF(MovePoint(i, screen)) / dpr;
            // A move event names no button of its own; a held button shows only in the buttons
            // argument, which is what makes the second pass a drag.
            QMouseEvent event(QEvent::MouseMove, local, picker.mapToGlobal(local), Qt::NoButton,
                              dragging ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&picker, &event);
            // sendEvent runs the handler at once, but a repaint requested with update() waits in
            // the event queue. Handling it here keeps the next move from merging its dirty area
            // with this one.
            QApplication::processEvents();
        }
        Report(dragging ? "move event + repaint + flush, dragging" : "move event + repaint + flush", moves,
               timer.nsecsElapsed(), before);
        picker.removeEventFilter(&paints);
        std::printf("%-52s %9.0f px/move  %.1f rects/paint, %.2f paints/move\n",
                    "  repainted (logical pixels)", double(paints.pixels) / moves,
                    double(paints.rects) / std::max(1LL, paints.paints), double(paints.paints) / moves);
    }
    picker.Image1MouseUp(Qt::LeftButton, 5, 5);
}

void BenchLivePixel(ScreenCapture& capture, QSize screen) {
    const int reads = 5000;
    const Counts before;
    QElapsedTimer timer;
    timer.start();
    unsigned sum = 0;
    for (int i = 0; i < reads; ++i) {
        const QPoint p = MovePoint(i, screen);
        sum += capture.livePixel(p.x(), p.y());
    }
    Report("livePixel alone", reads, timer.nsecsElapsed(), before);
    // Using the sum gives the reads a visible result, so the compiler has no ground to drop them.
    if (sum == 1)
        std::printf("\n");
}

// Time from btnGetXY's click to the picker's window exposed on the screen, with a clock that does not
// wait: the prompt box, hiding the main window, the snapshot and the window's creation and show.
class ShownWatcher : public QObject {
public:
    // Being valid also means that a click is waiting for its picker. The first matching expose
    // invalidates it, so later exposes of the same window add no second time.
    QElapsedTimer clickTimer;
    std::vector<double> ms;

protected:
    // Installed on the application, it sees the events of objects that do not exist yet when it is
    // installed. Expose events go to the QWindow behind a widget, hence the comparison with the
    // picker's windowHandle.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose)
            return false;
        auto* window = qobject_cast<QWindow*>(watched);
        auto* picker = qobject_cast<TForm2*>(QApplication::activeModalWidget());
        // Qt also sends an expose event when a window stops being visible, so isExposed has to be
        // asked as well.
        if (window && picker && picker->windowHandle() == window && window->isExposed() &&
            clickTimer.isValid()) {
            ms.push_back(clickTimer.nsecsElapsed() / 1e6);
            clickTimer.invalidate();
            // The close waits for the event loop instead of running inside the delivery of the
            // expose event. With the picker as context, the call is dropped if the picker is
            // destroyed first.
            QTimer::singleShot(0, picker, [picker] { picker->close(); });
        }
        return false;
    }
};

void BenchTimeToShown(ScreenCapture& capture) {
    FakeClock clock;
    ScriptedDialogs dialogs;
    EventLog eventLog(clock);
    TForm1 form(true, eventLog);
    new PickerCallers(form, dialogs, clock, capture);
    ShownWatcher watcher;
    qApp->installEventFilter(&watcher);
    for (int i = 0; i < 21; ++i) {
        watcher.clickTimer.start();
        form.btnGetXY->click();
    }
    qApp->removeEventFilter(&watcher);
    std::vector<double> ms = watcher.ms;
    // front, back and the median below need at least one time. With all 21 runs recorded, the
    // median is element 10 of the sorted list, the eleventh.
    if (ms.empty()) {
        std::printf("btnGetXY click -> picker shown: no expose seen\n");
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "btnGetXY click -> picker shown (no 500 ms wait)       min %.2f ms  median %.2f ms  max %.2f ms"
        "  (%zu runs)\n",
        ms.front(), ms[ms.size() / 2], ms.back(), ms.size());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    QScreen* primary = QGuiApplication::primaryScreen();
    const QSize logical = primary->size();
    // QScreen reports logical pixels, so 1280 at a ratio of 1.5 gives 1920. The benchmarks' walk
    // and the fake's picture both use this device size.
    const QSize device(qRound(logical.width() * primary->devicePixelRatio()),
                       qRound(logical.height() * primary->devicePixelRatio()));
    QImage picture(device, QImage::Format_RGB32);
    picture.fill(qRgb(40, 90, 160));
    std::unique_ptr<ScreenCapture> capture;
    // Only X11 gets the real grab; on other platforms, such as offscreen, a picture of one flat
    // colour stands in for the screen.
    if (x11)
        capture = std::make_unique<QtScreenCapture>();
    else
        capture = std::make_unique<FakeScreenCapture>(picture);
    std::printf("platform %s, screen %dx%d device pixels, device pixel ratio %.2f, capture %s\n",
                qPrintable(QGuiApplication::platformName()), device.width(), device.height(),
                primary->devicePixelRatio(), x11 ? "QtScreenCapture" : "FakeScreenCapture");

    QWidget mainWindow;
    QLineEdit edtpara(&mainWindow);
    ScriptedDialogs dialogs;
    {
        // The block ends this picker's life before the click benchmark has the tool open its own.
        // BenchHandlers has to come before show(), or its moves would schedule repaints.
        TForm2 picker({mainWindow, edtpara, *capture, dialogs});
        BenchHandlers(picker, device);
        picker.show();
        QElapsedTimer wait;
        wait.start();
        // Gives up after 5 s, so a window that is never exposed cannot hang the run. Waiting here
        // and handling events once more keeps the first full paint out of the per-move figures.
        while (!(picker.windowHandle() && picker.windowHandle()->isExposed()) && wait.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
        BenchEventPath(picker, device);
        picker.hide();
    }
    BenchLivePixel(*capture, device);
    BenchTimeToShown(*capture);
    return 0;
}
