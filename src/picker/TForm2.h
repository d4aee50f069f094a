#pragma once

#include "picker/PickerContext.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

namespace pinkeys {

// The screen picker: a frameless, full-screen, always-on-top window over a snapshot of the primary
// screen taken when it is created. A click picks a point (written into edtpara); a drag with the left
// button marks a region that, once confirmed, is saved as a BMP file in the current directory. All
// coordinates are device pixels of the primary screen. Made for one modal show; GUI thread only.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(const PickerContext& context);
    ~TForm2() override;

    bool Dragging() const { return dragging_; }
    int StartX() const { return startX_; }
    int StartY() const { return startY_; }
    int EndX() const { return endX_; }
    int EndY() const { return endY_; }
    // The screen's bounds at creation; the snapshot has its size.
    QRect DesktopRect() const { return desktopRect_; }
    const QImage& snapshot() const { return snapshot_; }
    // The readouts as last formatted (empty before the first pointer move), and whether the band is on
    // the screen.
    const QString& coordinateReadout() const { return coordinateText_; }
    const QString& colourReadout() const { return colourText_; }
    bool bandShown() const { return bandShown_; }

    // The pointer handlers, positions in device pixels. For one left-button release inside the window
    // Image1Click runs first, with the pointer's position, then Image1MouseUp.
    void Image1MouseMove(int x, int y);
    void Image1MouseDown(Qt::MouseButton button, int x, int y);
    void Image1Click(QPoint pointer);
    void Image1MouseUp(Qt::MouseButton button, int x, int y);

    // Closing without a pick (the window's close command, Escape) writes nothing and shows the main
    // window again.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void FormCreate();
    void finishPick();
    void showMainWindow();
    void eraseBand();
    void markDirty(const QRect& device);
    void markBandDirty();

    PickerContext context_;
    qreal dpr_ = 1;
    QRect desktopRect_;
    QImage snapshot_;

    bool dragging_ = false;
    int startX_ = 0;
    int startY_ = 0;
    int endX_ = 0;
    int endY_ = 0;
    // A left press inside the window that a release there turns into a click.
    bool clickArmed_ = false;

    // What is drawn over the snapshot. Buffers are reused so that a pointer move allocates nothing.
    bool bandShown_ = false;
    bool readoutsShown_ = false;
    bool readoutsRed_ = false;
    bool fontRed_ = false;
    QString coordinateText_;
    QString colourText_;
    QString colourCaption_;
    QFont plainFont_;
    QFont redFont_;
    int plainAscent_ = 0;
    int redAscent_ = 0;
    QRect readoutBox_;
};

} // namespace pinkeys
