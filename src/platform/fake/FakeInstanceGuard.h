#pragma once

#include "platform/InstanceGuard.h"

#include <QStringList>

namespace pinkeys {

// An instance guard for tests: acquire() answers acquireResult, holder() holderResult; records the names and titles asked for.
class FakeInstanceGuard : public InstanceGuard {
public:
    bool acquire(const QString& name) override {
        acquiredNames << name;
        return acquireResult;
    }
    void activateWindowTitled(const QString& title) override { activatedTitles << title; }
    Holder holder() const override { return holderResult; }

    bool acquireResult = true;
    Holder holderResult;
    QStringList acquiredNames;
    QStringList activatedTitles;
};

} // namespace pinkeys
