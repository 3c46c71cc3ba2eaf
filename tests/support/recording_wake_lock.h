#pragma once

#include "pipeline/services/display_wake_lock.h"

#include <QStringList>

namespace plenwick {

// A display wake lock for tests: counts the holds and records every call in order.
class RecordingWakeLock : public DisplayWakeLock {
public:
    int held = 0;
    QStringList calls; // "acquire:<reason>" and "release"

    void acquire(const QString &reason) override
    {
        ++held;
        calls.append(QStringLiteral("acquire:") + reason);
    }
    void release() override
    {
        --held;
        calls.append(QStringLiteral("release"));
    }
};

} // namespace plenwick
