#include "ui/EventHooks.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace pinkeys {
namespace {

class EventHook : public QObject {
public:
    EventHook(QWidget* widget, QEvent::Type type, std::function<void(QEvent*)> handler)
        : QObject(widget), type_(type), handler_(std::move(handler)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == type_) {
            if (type_ != QEvent::MouseButtonRelease || IsClick(static_cast<QWidget*>(watched), event))
                handler_(event);
        }
        return false;
    }

private:
    // A click is a left-button release inside the widget.
    static bool IsClick(QWidget* widget, QEvent* event) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        return mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint());
    }

    QEvent::Type type_;
    std::function<void(QEvent*)> handler_;
};

} // namespace

void OnClick(QWidget* widget, std::function<void()> handler) {
    new EventHook(widget, QEvent::MouseButtonRelease, [h = std::move(handler)](QEvent*) { h(); });
}

void OnDoubleClick(QWidget* widget, std::function<void()> handler) {
    new EventHook(widget, QEvent::MouseButtonDblClick, [h = std::move(handler)](QEvent*) { h(); });
}

void OnKeyPress(QWidget* widget, std::function<void(QKeyEvent*)> handler) {
    new EventHook(widget, QEvent::KeyPress,
                  [h = std::move(handler)](QEvent* e) { h(static_cast<QKeyEvent*>(e)); });
}

} // namespace pinkeys
