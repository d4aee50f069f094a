#include "platform/linux/qt/QtTrayIcon.h"

#include <QApplication>
#include <QStyleHints>
#include <QWidget>

namespace pinkeys {

QtTrayIcon::QtTrayIcon(QObject* parent)
    : TrayIcon(parent), doubleClick_(QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
    clock_.start();
    connect(&icon_, &QSystemTrayIcon::activated, this, &QtTrayIcon::onActivated);
    // Only double-click events pass the first test; every other event costs one comparison.
    qApp->installEventFilter(this);
}

bool QtTrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonDblClick || !watched->inherits("QSystemTrayIconSys"))
        return false;
    // The window of this icon (a program may have more than one icon).
    const auto* window = static_cast<QWidget*>(watched);
    if (QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) == icon_.geometry())
        take(TrayDoubleClick::Report::DoubleClick);
    return false;
}

bool QtTrayIcon::hostAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTrayIcon::show(const QIcon& icon) {
    icon_.setIcon(icon);
    icon_.setToolTip(QString());
    icon_.show();
}

void QtTrayIcon::hide() {
    icon_.hide();
}

void QtTrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason) {
    using Report = TrayDoubleClick::Report;
    Report report = Report::LeftPress;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        report = Report::LeftPress;
        break;
    case QSystemTrayIcon::Context:
        report = Report::RightPress;
        break;
    case QSystemTrayIcon::MiddleClick:
        report = Report::MiddlePress;
        break;
    case QSystemTrayIcon::DoubleClick:
        report = Report::DoubleClick;
        break;
    case QSystemTrayIcon::Unknown:
        return;
    }
    take(report);
}

void QtTrayIcon::take(TrayDoubleClick::Report report) {
    // Raised later: the restore may open a modal dialog, which must not run inside the icon's own
    // mouse event handling.
    if (doubleClick_.take(report, clock_.elapsed()))
        QMetaObject::invokeMethod(this, &TrayIcon::doubleClicked, Qt::QueuedConnection);
}

} // namespace pinkeys
