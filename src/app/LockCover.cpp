#include "app/LockCover.h"

#include <QEvent>

namespace pinkeys {

LockCover::LockCover(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("LockCover"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    hide();
    window->installEventFilter(this);
}

void LockCover::cover() {
    if (covering())
        return;
    QWidget* window = parentWidget();
    focusBefore_ = window->focusWidget();
    setGeometry(window->rect());
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
}

void LockCover::uncover() {
    if (!covering())
        return;
    hide();
    // The control may have gone while covered; only a child of the window gets the focus back.
    if (focusBefore_ && focusBefore_ != this && parentWidget()->isAncestorOf(focusBefore_))
        focusBefore_->setFocus(Qt::OtherFocusReason);
    focusBefore_ = nullptr;
}

bool LockCover::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && covering())
        setGeometry(parentWidget()->rect());
    return false;
}

bool LockCover::focusNextPrevChild(bool) {
    // Tab and Backtab stay on the cover.
    return true;
}

} // namespace pinkeys
