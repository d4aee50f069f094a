/*
 * Declares the Qt Test slots for HidrawDeviceList and holds the temporary directory in which
 * makeNode() creates their FIFOs.
 */
#pragma once

#include <QObject>
#include <QTemporaryDir>

class TestHidrawDeviceList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void ordersByNodeAndReservesOnce();
    void reservedDeviceOutlivesUnplug();
    void deviceWritesAndReadsItsNode();
    void deviceWithoutAccess();

private:
    QString makeNode(const QString& name);
    QTemporaryDir dir_;
};
