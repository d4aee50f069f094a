#pragma once

#include <QProxyStyle>

namespace pinkeys {

// Narrower tab padding than the platform style, so that every page the device can show (up to seven
// tabs with Chinese captions) fits across the window without scroll buttons. Owned by the widget it
// styles (pass it as parent).
class CompactTabStyle : public QProxyStyle {
public:
    explicit CompactTabStyle(QObject* owner);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

} // namespace pinkeys
