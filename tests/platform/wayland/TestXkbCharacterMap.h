/*
 * Qt Test calls initTestCase first, and each _data slot supplies the rows for the test it is named
 * after.
 */
#pragma once

#include <QObject>

class TestXkbCharacterMap : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void charactersBecomeKeys_data();
    void charactersBecomeKeys();
    void namedKeysAndModifiers();
    void compositorKeymapAndErrors();
    void layoutNamesComeFromTheSession_data();
    void layoutNamesComeFromTheSession();
};
