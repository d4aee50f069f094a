#include "picker/TForm2.h"

#include "picker/PickerGeometry.h"
#include "picker/PickerReadouts.h"
#include "picker/RegionCapture.h"
#include "platform/Dialogs.h"
#include "platform/ScreenCapture.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace pinkeys {
namespace {

constexpr Qt::WindowFlags PickerFlags = Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
// Device pixels around the band's outline that a change repaints: the pen and rounding to logical pixels.
constexpr int BandMargin = 2;

} // namespace

TForm2::TForm2(const PickerContext& context) : QDialog(nullptr, PickerFlags), context_(context) {
    setObjectName(QStringLiteral("Form2"));
    FormCreate();
}

TForm2::~TForm2() = default;

void TForm2::FormCreate() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        setScreen(screen);
        setGeometry(screen->geometry());
        dpr_ = screen->devicePixelRatio();
    }
    setWindowState(Qt::WindowFullScreen);

    desktopRect_ = QRect(QPoint(0, 0), context_.screen.screenSize());
    snapshot_ = context_.screen.grabScreen();
    if (snapshot_.size() != desktopRect_.size()) {
        // The picture always has the desktop's size; what the screen could not give stays black.
        QImage sized(desktopRect_.size(), QImage::Format_RGB32);
        sized.fill(Qt::black);
        QPainter(&sized).drawImage(0, 0, snapshot_);
        snapshot_ = sized;
    }
    // Drawn at this ratio, one snapshot pixel lands on one screen pixel.
    snapshot_.setDevicePixelRatio(dpr_);

    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);

    plainFont_ = font();
    redFont_ = font();
    redFont_.setPointSize(15);
    const QFontMetrics plain(plainFont_, this);
    const QFontMetrics red(redFont_, this);
    plainAscent_ = plain.ascent();
    redAscent_ = red.ascent();
    const int lineHeight = std::max(plain.height(), red.height());
    const int w = desktopRect_.width();
    const int h = desktopRect_.height();
    readoutBox_ = QRect(QPoint(w - 250, h - 150), QPoint(w - 1, h - 100 + lineHeight + BandMargin));
    coordinateText_.reserve(ReadoutCapacity);
    colourText_.reserve(ReadoutCapacity);
    colourCaption_ = ColourReadoutCaption();
}

void TForm2::Image1MouseMove(int x, int y) {
    const QRgb colour = context_.screen.livePixel(x, y);
    FormatCoordinateReadout(coordinateText_, x, y);
    FormatColourReadout(colourText_, colourCaption_, colour);
    // The readouts keep the font that was set when they were written.
    readoutsRed_ = fontRed_;
    readoutsShown_ = true;
    markDirty(readoutBox_);
    if (dragging_) {
        eraseBand();
        endX_ = x;
        endY_ = y;
        bandShown_ = true;
        markBandDirty();
    } else {
        fontRed_ = true;
    }
}

void TForm2::Image1MouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton)
        return;
    dragging_ = true;
    // A band that an earlier drag left on the screen goes now.
    eraseBand();
    startX_ = endX_ = x;
    startY_ = endY_ = y;
}

void TForm2::Image1Click(QPoint pointer) {
    if (pointer.x() != startX_ || pointer.y() != startY_)
        return;
    context_.edtpara.setText(QStringLiteral("%1,%2").arg(pointer.x()).arg(pointer.y()));
    finishPick();
    showMainWindow();
}

void TForm2::Image1MouseUp(Qt::MouseButton, int x, int y) {
    if (!dragging_)
        return;
    dragging_ = false;
    // A plain click was handled by Image1Click; a drag along the press point's row or column is ignored
    // and its band stays until the next press.
    if (x == startX_ || y == startY_)
        return;
    if (context_.dialogs.askYesNo(tr("是否截图该区域？"), tr("信息"))) {
        const QImage region = snapshot_.copy(CaptureRect({startX_, startY_}, {x, y}));
        const QString error = WriteBmpFile(region, QString::fromUtf16(CaptureFileName));
        if (!error.isEmpty()) {
            // The picker stays open for another try.
            context_.dialogs.showError(error);
            return;
        }
        showMainWindow();
        finishPick();
        return;
    }
    eraseBand();
    startX_ = endX_ = x;
    startY_ = endY_ = y;
    finishPick();
    showMainWindow();
}

void TForm2::reject() {
    showMainWindow();
    QDialog::reject();
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The picker's question and error boxes take the active window as their parent; as the active
    // window the picker keeps them above itself.
    raise();
    activateWindow();
}

void TForm2::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect covered = LogicalCover(desktopRect_, dpr_);
    for (const QRect& r : event->region()) {
        // Where the window reaches past the snapshot (the screen grew since), it shows black.
        if (!covered.contains(r))
            painter.fillRect(r, Qt::black);
        const QRectF source(r.x() * dpr_, r.y() * dpr_, r.width() * dpr_, r.height() * dpr_);
        painter.drawImage(QRectF(r), snapshot_, source);
    }
    // From here on the painter works in device pixels, as the picker's coordinates do.
    painter.scale(1 / dpr_, 1 / dpr_);
    if (readoutsShown_) {
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(Qt::white);
        painter.setFont(readoutsRed_ ? redFont_ : plainFont_);
        painter.setPen(readoutsRed_ ? Qt::red : Qt::black);
        const int ascent = readoutsRed_ ? redAscent_ : plainAscent_;
        const int w = desktopRect_.width();
        const int h = desktopRect_.height();
        painter.drawText(QPointF(w - 200, h - 150 + ascent), coordinateText_);
        painter.drawText(QPointF(w - 250, h - 100 + ascent), colourText_);
    }
    if (bandShown_) {
        painter.setBackgroundMode(Qt::TransparentMode);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
        // A stroked rectangle is one pixel larger than its size: this outline runs through both corners.
        painter.drawRect(BandRect({startX_, startY_}, {endX_, endY_}).adjusted(0, 0, -1, -1));
    }
}

void TForm2::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = ToDevicePixel(event->position(), dpr_);
    Image1MouseMove(p.x(), p.y());
}

void TForm2::mousePressEvent(QMouseEvent* event) {
    const QPoint p = ToDevicePixel(event->position(), dpr_);
    if (event->button() == Qt::LeftButton)
        clickArmed_ = true;
    Image1MouseDown(event->button(), p.x(), p.y());
}

void TForm2::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = ToDevicePixel(event->position(), dpr_);
    if (event->button() == Qt::LeftButton && clickArmed_) {
        clickArmed_ = false;
        if (rect().contains(event->position().toPoint()))
            Image1Click(p);
    }
    Image1MouseUp(event->button(), p.x(), p.y());
}

void TForm2::finishPick() {
    done(QDialog::Accepted);
}

void TForm2::showMainWindow() {
    context_.mainWindow.show();
    context_.mainWindow.update();
}

void TForm2::eraseBand() {
    if (!bandShown_)
        return;
    markBandDirty();
    bandShown_ = false;
}

void TForm2::markDirty(const QRect& device) {
    update(LogicalCover(device, dpr_));
}

void TForm2::markBandDirty() {
    for (const QRect& strip : BandOutlineStrips({startX_, startY_}, {endX_, endY_}, BandMargin))
        markDirty(strip);
}

} // namespace pinkeys
