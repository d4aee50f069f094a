/*
 * Declares the Qt Test slots that check parseHidId() and HidrawController.
 */
#pragma once

#include <QObject>

class TestHidrawController : public QObject {
    Q_OBJECT
private slots:
    void parsesHidId_data();
    void parsesHidId();
    void listsMachineDevicesAndSignalsOnce();
};
