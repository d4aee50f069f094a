/*
 * Declares the Qt Test slots for HidrawReader: delivery, stopping, throwing handlers, hang-up and
 * repeated start and stop.
 */
#pragma once

#include <QObject>

class TestHidrawReader : public QObject {
    Q_OBJECT
private slots:
    void deliversInOrderWithZeroedBuffer_data();
    void deliversInOrderWithZeroedBuffer();
    void stopWhileHandOffWaits();
    void stopFromInsideHandler();
    void throwingHandlerLeavesReaderReading();
    void hangUpEndsReader();
    void manyStartStopCycles();
};
