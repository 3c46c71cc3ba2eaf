#pragma once

#include <cstdint>

namespace plenwick {

// The most memory this program has held resident since it started (or since the peak was last
// reset through /proc/self/clear_refs), in bytes. The kernel's count of the program's own
// pages comes first: the resource usage's peak also holds what the process held before it
// started this program, such as the whole parent it was forked from.
int64_t peakResidentBytes();

} // namespace plenwick
