#pragma once

#include <QObject>

class QIcon;

namespace pinkeys {

// The tool's icon in the notification area of the desktop (the tray): no menu, no tooltip.
// GUI thread only.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TrayIcon() override = default;

    // True when the desktop has a notification area to show the icon in now.
    virtual bool hostAvailable() const = 0;
    // Puts the icon into the notification area (again when a host appears later); it stays until
    // hide() or the end of the program.
    virtual void show(const QIcon& icon) = 0;
    virtual void hide() = 0;

signals:
    // A double-click on the icon with any mouse button.
    void doubleClicked();
};

} // namespace pinkeys
