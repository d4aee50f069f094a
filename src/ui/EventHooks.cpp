/*
 * Calls a handler when a widget gets a left click, a left double-click or a key press. Each of the
 * three functions creates an EventHook that filters the widget's events, checks the type and the
 * button, and runs the handler before the widget sees the event. Returning false then lets the
 * event through.
 */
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
            if (Takes(static_cast<QWidget*>(watched), event))
                handler_(event);
        }
        return false;
    }

private:
    // A click is a left-button release inside the widget, a double-click the left button's.
    static bool Takes(QWidget* widget, QEvent* event) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Qt sends the release to the widget that was pressed, even when the pointer has left
            // it, hence the position check.
            return mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint());
        }
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        default:
            return true;
        }
    }

    QEvent::Type type_;
    std::function<void(QEvent*)> handler_;
};

} // namespace

// A double-click ends in a second release, so this handler then runs twice.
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
