/*
 * Declares the Qt Test slots that check ReportDescriptor::parse().
 */
#pragma once

#include <QObject>

class TestReportDescriptor : public QObject {
    Q_OBJECT
private slots:
    void lengths_data();
    void lengths();
    void randomBytesStayBounded();
};
