#pragma once

#include "platform/peak_memory.h"

#include <QFile>
#include <QtGlobal>

namespace plenwick::test {

// The most memory the process has held since the last resetPeakMemory() (or since it
// started), in bytes.
inline qint64 peakMemory()
{
    return peakResidentBytes();
}

// Brings the peak down to what the process holds now, so that what earlier tests in the same
// process held does not hide what the next one holds.
inline void resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

} // namespace plenwick::test
