#pragma once

#include "platform/TrayIcon.h"

#include <QIcon>

namespace pinkeys {

// A tray icon for tests: the host is there unless hostPresent is false; doubleClick() stands for a
// double-click on the icon.
class FakeTrayIcon : public TrayIcon {
    Q_OBJECT
public:
    using TrayIcon::TrayIcon;

    bool hostAvailable() const override { return hostPresent; }
    void show(const QIcon& icon) override {
        icon_ = icon;
        shown_ = true;
    }
    void hide() override { shown_ = false; }

    void doubleClick() { emit doubleClicked(); }

    bool hostPresent = true;
    bool shown() const { return shown_; }
    const QIcon& icon() const { return icon_; }

private:
    QIcon icon_;
    bool shown_ = false;
};

} // namespace pinkeys
