/*
 * Tests for finding and mapping a window by title, with and without a display.
 */
#pragma once

#include <QObject>

namespace pinkeys {

class TestX11WindowActivation : public QObject {
    Q_OBJECT
private slots:
    void mapsOnlyTheWindowWithThatTitle_data();
    void mapsOnlyTheWindowWithThatTitle();
    void noDisplayDoesNothing();
};

} // namespace pinkeys
