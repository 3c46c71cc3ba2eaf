#include "pipeline/io/xlsx/xlsx_inflater.h"

#include <algorithm>
#include <isa-l/igzip_lib.h>

namespace plenwick {

namespace {

constexpr size_t rawBytes = 256 * 1024;
// Several of the caller's chunks at a time: ISA-L's calls each carry the window over, and
// inflating 64 KiB a call measured about a twentieth slower on a large sheet.
constexpr size_t inflatedBytes = 256 * 1024;

} // namespace

XlsxInflater::XlsxInflater(RawSource raw, std::optional<uint32_t> crc) :
    m_raw(std::move(raw)), m_crc(crc), m_state(std::make_unique<inflate_state>()),
    m_input(rawBytes), m_output(inflatedBytes)
{
    isal_inflate_init(m_state.get());
    // Raw deflate data, with the gzip CRC-32 (the zip one) of what comes out.
    m_state->crc_flag = ISAL_GZIP_NO_HDR;
}

XlsxInflater::~XlsxInflater() = default;

int64_t XlsxInflater::read(const char *&data, size_t most)
{
    if (m_outputBegin == m_outputEnd && m_stream == Stream::running)
        inflateAhead();
    if (m_outputBegin == m_outputEnd)
        return m_stream == Stream::damaged ? -1 : 0;
    const size_t count = std::min(most, m_outputEnd - m_outputBegin);
    data = m_output.data() + m_outputBegin;
    m_outputBegin += count;
    return int64_t(count);
}

void XlsxInflater::inflateAhead()
{
    m_outputBegin = 0;
    m_outputEnd = 0;
    while (m_outputEnd < m_output.size()) {
        if (m_state->avail_in == 0 && !m_inputEnded) {
            const int64_t got = m_raw(m_input.data(), m_input.size());
            if (got < 0) {
                m_stream = Stream::damaged;
                break;
            }
            m_inputEnded = got == 0;
            m_state->next_in = m_input.data();
            m_state->avail_in = uint32_t(got);
        }
        const uint32_t inputBefore = m_state->avail_in;
        const size_t room = m_output.size() - m_outputEnd;
        m_state->next_out = reinterpret_cast<uint8_t *>(m_output.data() + m_outputEnd);
        m_state->avail_out = uint32_t(room);
        const int result = isal_inflate(m_state.get());
        const size_t produced = room - m_state->avail_out;
        m_outputEnd += produced;
        if (result < 0) {
            m_stream = Stream::damaged;
            break;
        }
        if (m_state->block_state == ISAL_BLOCK_FINISH) {
            m_stream = Stream::ended;
            break;
        }
        if (produced == 0 && m_state->avail_in == inputBefore) {
            // No step forward: with no raw bytes left the stream stops where they do, as
            // libzip's reader has it; with bytes left they cannot be inflated.
            m_stream = m_inputEnded && inputBefore == 0 ? Stream::ended : Stream::damaged;
            break;
        }
    }
    if (m_stream == Stream::ended && m_crc && *m_crc != m_state->crc)
        m_stream = Stream::damaged;
}

} // namespace plenwick
