#include "pipeline/io/xlsx/xlsx_part_pieces.h"

#include "pipeline/io/xlsx/xlsx_element_cuts.h"
#include "pipeline/io/xlsx/xlsx_error.h"
#include "pipeline/io/xlsx/xlsx_package.h"
#include "pipeline/io/xlsx/xlsx_xml.h"
#include "platform/parallel_ranges.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace plenwick {

namespace {

// So long a stretch without an element's end (none of them, or a long tail after them) is
// read alone rather than held.
constexpr size_t longestPiece = size_t(64) << 20;

std::atomic<size_t> overrideBytes { 0 };
std::atomic<size_t> piecesMergedSoFar { 0 };
std::atomic<size_t> partsReadAgainSoFar { 0 };

// Whether the part is in UTF-8, as a piece's parser, which has no declaration to read,
// takes it to be.
bool inUtf8(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    if (!text.starts_with("<?xml") || text.size() < 6
        || std::string_view(" \t\r\n").find(text[5]) == std::string_view::npos)
        return text.size() >= 2 && text[0] == '<' && text[1] != '\0';
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const size_t encoding = declaration.find("encoding");
    if (encoding == std::string_view::npos)
        return true;
    const size_t open = declaration.find_first_of("\"'", encoding);
    if (open == std::string_view::npos)
        return false;
    const size_t close = declaration.find(declaration[open], open + 1);
    if (close == std::string_view::npos)
        return false;
    std::string name(declaration.substr(open + 1, close - open - 1));
    std::transform(name.begin(), name.end(), name.begin(),
        [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return name == "UTF-8";
}

// The pieces after the head, a few in flight. Workers parse them; their texts are found by
// group, each group's pieces in order; and the pieces are merged strictly in order. A worker takes
// whichever of these is due, the ordered steps first, which keeps each of them on one thread at a
// time.
class PieceQueue {
public:
    PieceQueue(XlsxPieceWork &pieceWork, XlsxPieceFrame frame, int maxDepth, size_t workers) :
        m_pieceWork(pieceWork), m_frame(std::move(frame)), m_maxDepth(maxDepth),
        m_inFlight(workers + 2)
    {
        try {
            for (size_t i = 0; i < workers; ++i)
                m_threads.emplace_back([this] { work(); });
        } catch (...) {
            stop();
            throw;
        }
    }
    ~PieceQueue() { stop(); }
    PieceQueue(const PieceQueue &) = delete;
    PieceQueue &operator=(const PieceQueue &) = delete;

    // Waits while too many pieces are in flight; throws the first failure so far.
    void add(std::string xml, bool last)
    {
        std::unique_lock lock(m_mutex);
        m_progress.wait(lock, [&] { return m_failure || m_added - m_merged < m_inFlight; });
        if (m_failure)
            std::rethrow_exception(m_failure);
        m_slots.push_back({ std::move(xml), last, nullptr, false, 0 });
        ++m_added;
        lock.unlock();
        m_work.notify_all();
    }

    // Waits until every piece is merged; throws the first failure.
    void finish()
    {
        std::unique_lock lock(m_mutex);
        m_progress.wait(lock, [&] { return m_failure || m_merged == m_added; });
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    static constexpr size_t groups = XlsxPieceWork::textGroups;

    struct Slot {
        std::string xml;
        bool last = false;
        std::unique_ptr<XlsxPiece> piece;
        bool parsed = false;
        size_t groupsLeft = 0; // groups whose texts are still to be found
    };

    // Under the lock from here on, but for the work itself. A deque keeps its elements in
    // place as slots are added and merged ones dropped.
    Slot &slot(size_t index) { return m_slots[index - m_merged]; }

    // The piece whose texts the group is to find now, past those without its columns.
    std::optional<size_t> groupDue(size_t group)
    {
        if (m_groupBusy[group])
            return std::nullopt;
        size_t &next = m_groupNext[group];
        next = std::max(next, m_merged); // merged ones before it had none of its columns
        while (
            next < m_added && slot(next).parsed && !m_pieceWork.hasTexts(*slot(next).piece, group))
            ++next;
        if (next < m_added && slot(next).parsed)
            return next;
        return std::nullopt;
    }
    bool mergeDue() const
    {
        return !m_merging && !m_slots.empty() && m_slots.front().parsed
            && m_slots.front().groupsLeft == 0;
    }
    bool anyDue()
    {
        for (size_t group = 0; group < groups; ++group) {
            if (groupDue(group))
                return true;
        }
        return mergeDue() || m_taken < m_added;
    }

    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [&] { return m_stopping || m_failure || anyDue(); });
            if (m_stopping || m_failure)
                return;
            if (!findOrMerge(lock))
                parse(lock);
        }
    }

    // Runs `step` outside the lock; false when it failed.
    bool unlocked(std::unique_lock<std::mutex> &lock, const std::function<void()> &step)
    {
        lock.unlock();
        std::exception_ptr failure;
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure)
            fail(failure);
        return !failure;
    }

    void parse(std::unique_lock<std::mutex> &lock)
    {
        const size_t index = m_taken++;
        Slot &taken = slot(index);
        std::unique_ptr<XlsxPiece> piece;
        const bool parsed = unlocked(lock, [&] {
            piece = m_pieceWork.parse(m_frame, taken.xml, taken.last, m_maxDepth);
            std::string().swap(taken.xml);
        });
        if (!parsed)
            return;
        for (size_t group = 0; group < groups; ++group)
            taken.groupsLeft += m_pieceWork.hasTexts(*piece, group) ? 1 : 0;
        taken.piece = std::move(piece);
        taken.parsed = true;
        m_work.notify_all();
    }

    // Finds a group's texts or merges the next piece, when one is due.
    bool findOrMerge(std::unique_lock<std::mutex> &lock)
    {
        for (size_t group = 0; group < groups; ++group) {
            const std::optional<size_t> index = groupDue(group);
            if (!index)
                continue;
            m_groupBusy[group] = true;
            XlsxPiece &piece = *slot(*index).piece;
            const bool found = unlocked(lock, [&] { m_pieceWork.findTexts(piece, group); });
            m_groupBusy[group] = false;
            if (found) {
                ++m_groupNext[group];
                --slot(*index).groupsLeft;
                m_work.notify_all();
            }
            return true;
        }
        if (!mergeDue())
            return false;
        m_merging = true;
        XlsxPiece &piece = *m_slots.front().piece;
        const bool merged = unlocked(lock, [&] { m_pieceWork.merge(piece); });
        m_merging = false;
        if (!merged)
            return true;
        std::unique_ptr<XlsxPiece> done = std::move(m_slots.front().piece);
        m_slots.pop_front();
        ++m_merged;
        piecesMergedSoFar.fetch_add(1, std::memory_order_relaxed);
        m_progress.notify_all();
        m_work.notify_all();
        lock.unlock();
        done.reset();
        lock.lock();
        return true;
    }

    void fail(std::exception_ptr failure)
    {
        if (!m_failure)
            m_failure = failure;
        m_work.notify_all();
        m_progress.notify_all();
    }

    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_work.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }

    XlsxPieceWork &m_pieceWork;
    const XlsxPieceFrame m_frame;
    const int m_maxDepth;
    const size_t m_inFlight;

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_progress;
    std::deque<Slot> m_slots; // from the first piece not merged yet
    size_t m_added = 0;
    size_t m_taken = 0;
    size_t m_merged = 0;
    std::array<size_t, groups> m_groupNext {};
    std::array<bool, groups> m_groupBusy {};
    bool m_merging = false;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::vector<std::thread> m_threads;
};

} // namespace

std::optional<XlsxOpenTag> xlsxOpenTag(
    std::string_view head, const XlsxXmlStream &stream, int depth)
{
    const auto [offset, size] = stream.outerStartTag(depth);
    if (offset < 0 || size < 3 || uint64_t(offset + size) > head.size())
        return std::nullopt;
    const std::string_view tag = head.substr(size_t(offset), size_t(size));
    if (tag.front() != '<' || tag.back() != '>' || tag[tag.size() - 2] == '/')
        return std::nullopt;
    return XlsxOpenTag { tag, tag.substr(1, tag.find_first_of(" \t\r\n/>") - 1) };
}

void readXlsxPartInPieces(XlsxPieceWork &work, XlsxXmlHandler &headHandler, XlsxPackage &package,
    const std::string &partName, std::string_view element, XlsxPieceSizes sizes)
{
    const size_t overridden = overrideBytes.load(std::memory_order_relaxed);
    const size_t bytes = overridden > 0 ? overridden : sizes.piece;
    const size_t firstBytes = overridden > 0 ? overridden : sizes.head;
    const int maxDepth = package.limits().xmlDepth;
    XlsxXmlStream head(headHandler, maxDepth, partName);
    XlsxElementCuts cuts(element);
    std::string pending;
    bool alone = false; // the head did not end as pieces need
    std::optional<PieceQueue> pieces;
    package.streamPart(partName, [&](const char *data, size_t size) {
        if (alone) {
            head.feed(data, size);
            return;
        }
        pending.append(data, size);
        for (size_t cut; (cut = cuts.next(pending, pieces ? bytes : firstBytes)) != cuts.none;) {
            std::string next;
            next.reserve(std::min(bytes, longestPiece) + size);
            next.append(pending, cut);
            pending.resize(cut);
            if (pieces) {
                pieces->add(std::move(pending), false);
            } else {
                head.feed(pending.data(), pending.size());
                std::optional<XlsxPieceFrame> frame;
                if (inUtf8(pending))
                    frame = work.begin(pending, head);
                if (!frame) {
                    alone = true;
                    head.feed(next.data(), next.size());
                    pending = std::string();
                    return;
                }
                pieces.emplace(
                    work, std::move(*frame), maxDepth, size_t(std::max(1, workerThreads() - 1)));
            }
            pending = std::move(next);
            cuts.restart();
        }
        if (pending.size() > longestPiece) {
            if (pieces)
                throw XlsxError(
                    "No " + std::string(element) + " ends in a long stretch of " + partName);
            alone = true;
            head.feed(pending.data(), pending.size());
            pending = std::string();
        }
    });
    if (pieces) {
        pieces->add(std::move(pending), true);
        pieces->finish();
        return;
    }
    if (!alone)
        head.feed(pending.data(), pending.size());
    head.finish();
}

void countXlsxPartReadAgain()
{
    partsReadAgainSoFar.fetch_add(1, std::memory_order_relaxed);
}

XlsxPieceBytesOverride::XlsxPieceBytesOverride(size_t bytes) :
    m_previous(overrideBytes.exchange(bytes)), m_merged(piecesMergedSoFar.load()),
    m_readAgain(partsReadAgainSoFar.load())
{
}

size_t XlsxPieceBytesOverride::piecesMerged() const
{
    return piecesMergedSoFar.load() - m_merged;
}

size_t XlsxPieceBytesOverride::partsReadAgain() const
{
    return partsReadAgainSoFar.load() - m_readAgain;
}

XlsxPieceBytesOverride::~XlsxPieceBytesOverride()
{
    overrideBytes.store(m_previous);
}

} // namespace plenwick
