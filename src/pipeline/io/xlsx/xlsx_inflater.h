#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct inflate_state;

namespace plenwick {

// Inflates the raw Deflate data of one zip entry with ISA-L, about three times as fast as
// zlib, and hands the result on in chunks. It answers as libzip's reader does, so a part
// reads and fails alike on both: the bytes inflated before damage come first, then the
// failure; a stream whose raw bytes end early ends there; and at the end the CRC-32 of what
// came out must be the one the entry records (its size is the caller's to check).
class XlsxInflater {
public:
    // Fills a buffer with raw bytes and gives their count: 0 at their end, negative when they
    // cannot be read.
    using RawSource = std::function<int64_t(uint8_t *, size_t)>;

    XlsxInflater(RawSource raw, std::optional<uint32_t> crc);
    ~XlsxInflater();
    XlsxInflater(const XlsxInflater &) = delete;
    XlsxInflater &operator=(const XlsxInflater &) = delete;

    // Points data at up to `most` inflated bytes, valid until the next call, and gives their
    // count: 0 at the end of a sound part, -1 once it is found damaged.
    int64_t read(const char *&data, size_t most);

private:
    enum class Stream { running, ended, damaged };

    void inflateAhead();

    RawSource m_raw;
    std::optional<uint32_t> m_crc;
    std::unique_ptr<inflate_state> m_state;
    std::vector<uint8_t> m_input;
    std::vector<char> m_output;
    size_t m_outputBegin = 0;
    size_t m_outputEnd = 0;
    bool m_inputEnded = false;
    Stream m_stream = Stream::running;
};

} // namespace plenwick
