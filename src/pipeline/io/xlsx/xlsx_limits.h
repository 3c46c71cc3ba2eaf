#pragma once

#include <cstddef>
#include <cstdint>

namespace plenwick {

// Bounds that keep a hostile package from exhausting memory or time. The defaults are far
// above any real workbook; tests lower them.
struct XlsxLimits {
    // Bytes inflated from all parts together.
    int64_t totalUncompressedBytes = int64_t(2) << 30;
    // Bytes of one small part held whole in memory (workbook, relationships, styles).
    int64_t smallPartBytes = int64_t(64) << 20;
    int64_t entryCount = 100'000;
    int xmlDepth = 256;
    // Value cells over all sheets (each takes 16 bytes).
    int64_t cellCount = 100'000'000;
    // UTF-16 code units of shared and inline strings together.
    int64_t textUnits = int64_t(1) << 30;
    int64_t styleCount = 1'000'000;
    // Bytes of one cell's or one shared string's XML text (a cell shows at most 32,767
    // characters).
    size_t cellTextBytes = size_t(16) << 20;
};

} // namespace plenwick
