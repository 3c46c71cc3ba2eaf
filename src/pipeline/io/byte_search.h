#pragma once

#include <QtGlobal>
#include <bit>
#include <cstdint>
#include <cstring>

namespace plenwick {

// The first of `Bytes` in data at or after p and before end, or end. Eight bytes at a time,
// since most of a delimited file is plain field text: a byte of the word equal to one
// sought turns up as its high bit, exact up to the first such byte.
template <char... Bytes> qsizetype firstOf(const char *data, qsizetype p, qsizetype end)
{
    static_assert(std::endian::native == std::endian::little, "first byte is the lowest");
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    const auto equalBytes = [](uint64_t word, uint64_t pattern) {
        const uint64_t x = word ^ pattern;
        return (x - ones) & ~x & highs;
    };
    while (p + 8 <= end) {
        uint64_t word;
        std::memcpy(&word, data + p, 8);
        const uint64_t found = (equalBytes(word, ones * uint8_t(Bytes)) | ...);
        if (found)
            return p + std::countr_zero(found) / 8;
        p += 8;
    }
    while (p < end && ((data[p] != Bytes) && ...))
        ++p;
    return p;
}

} // namespace plenwick
