/*
 * Halves the horizontal tab padding and passes every other metric through unchanged.
 */
#include "ui/CompactTabStyle.h"

#include <QApplication>

namespace pinkeys {

// The name creates a separate base style instead of taking over the application's own.
CompactTabStyle::CompactTabStyle(QObject* owner) : QProxyStyle(QApplication::style()->name()) {
    setParent(owner);
}

int CompactTabStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                 const QWidget* widget) const {
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    return metric == PM_TabBarTabHSpace ? value / 2 : value;
}

} // namespace pinkeys
