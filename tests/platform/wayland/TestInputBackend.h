/*
 * Qt Test slots for the choice, names and probing of input backends.
 */
#pragma once

#include <QObject>

class TestInputBackend : public QObject {
    Q_OBJECT
private slots:
    void choiceFollowsTheSession_data();
    void choiceFollowsTheSession();
    void namesOfTheBackends();
    void probeGivesUpOnASilentCompositor();
};
