#include "ui/BoldCaptionButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace pinkeys {
namespace {

// How far the second stroke of the caption lies right of the first, in device-independent pixels.
constexpr int Overstrike = 1;

} // namespace

BoldCaptionButton::BoldCaptionButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {}

QSize BoldCaptionButton::sizeHint() const {
    return QPushButton::sizeHint() + QSize(Overstrike, 0);
}

// As the style draws a push button (bevel, caption, focus frame), with the caption struck twice.
void BoldCaptionButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    QStyleOptionButton caption = option;
    caption.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    caption.rect.adjust(0, 0, -Overstrike, 0);
    painter.drawControl(QStyle::CE_PushButtonLabel, caption);
    caption.rect.translate(Overstrike, 0);
    painter.drawControl(QStyle::CE_PushButtonLabel, caption);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace pinkeys
