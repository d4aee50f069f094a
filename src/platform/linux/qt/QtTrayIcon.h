#pragma once

#include "platform/TrayDoubleClick.h"
#include "platform/TrayIcon.h"

#include <QElapsedTimer>
#include <QSystemTrayIcon>

namespace pinkeys {

// The tray icon through Qt's system tray icon (the XEmbed system tray of X11 desktops, or the
// StatusNotifierItem service where the desktop offers it). Qt reports a double-click on the icon for the
// left button only; the double-clicks of the other buttons are taken from the mouse events of the icon's
// window on X11. doubleClicked is raised from the event loop, after the mouse event has been handled.
// GUI thread only.
class QtTrayIcon : public TrayIcon {
    Q_OBJECT
public:
    explicit QtTrayIcon(QObject* parent = nullptr);

    bool hostAvailable() const override;
    void show(const QIcon& icon) override;
    void hide() override;

    // Where the icon is on the screen, in logical pixels; empty when it is not shown in a tray.
    QRect geometry() const { return icon_.geometry(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void take(TrayDoubleClick::Report report);

    QSystemTrayIcon icon_;
    TrayDoubleClick doubleClick_;
    QElapsedTimer clock_;
};

} // namespace pinkeys
