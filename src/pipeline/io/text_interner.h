#pragma once

#include <QByteArrayView>
#include <QHash>
#include <algorithm>
#include <memory>
#include <vector>

namespace plenwick {

// Remembers one value (a shared text, an index into a text pool) per distinct text of one
// file column while a loader reads it, so that a column of few distinct values costs one
// allocation per distinct text rather than one per cell. Texts are values, so sharing
// changes nothing but memory.
//
// Long texts are never shared (they rarely repeat and are costly to hash), and a column
// whose texts seldom repeat stops sharing once that shows: a column of ids or notes, which
// never repeat, after a few thousand cells, each of which costs a lookup and an entry. Keys are
// views of the caller's bytes, which must then outlive the interner, or copies of them (copyKeys).
template <typename T> class TextInterner {
public:
    // `shareOneIn`: the column stays shared while at least one cell in that many repeats a
    // text met before, which is judged as the lookups go on (see get()).
    explicit TextInterner(bool copyKeys = false, qsizetype shareOneIn = 8) :
        m_shareOneIn(shareOneIn), m_copyKeys(copyKeys)
    {
    }
    TextInterner(const TextInterner &) = delete;
    TextInterner &operator=(const TextInterner &) = delete;
    TextInterner(TextInterner &&) noexcept = default;
    TextInterner &operator=(TextInterner &&) noexcept = default;

    // The value remembered for these UTF-8 bytes, or else the one make() gives, which is
    // remembered while the column is shared. A text that is not shared is made by
    // makeAlone() instead, which may choose a form that is cheaper to hold than to read.
    template <typename Make, typename MakeAlone>
    T get(QByteArrayView utf8, Make make, MakeAlone makeAlone)
    {
        if (!counted(utf8.size()))
            return makeAlone();
        if (const auto found = m_values.constFind(utf8); found != m_values.constEnd()) {
            ++m_hits;
            return *found;
        }
        T value = make();
        m_values.insert(m_copyKeys ? keep(utf8) : utf8, value);
        return value;
    }
    // What get() gives for a text of `size` bytes that an earlier get() found or made `known`
    // for, not by makeAlone(): the same, counted the same, without the lookup.
    template <typename MakeAlone> T getAgain(qsizetype size, const T &known, MakeAlone makeAlone)
    {
        if (!counted(size))
            return makeAlone();
        ++m_hits;
        return known;
    }
    template <typename Make> T get(QByteArrayView utf8, Make make) { return get(utf8, make, make); }

    // Texts longer than this many bytes are not shared.
    static constexpr qsizetype maxSharedBytes = 64;
    // The hit rate is judged whenever the lookups reach a power of two from this on.
    static constexpr qsizetype firstJudgement = qsizetype(1) << 16;
    // And once before, at this many lookups, against one in earlyShare.
    static constexpr qsizetype earlyJudgement = qsizetype(1) << 12;
    static constexpr qsizetype earlyShare = 256;

private:
    // Counts a lookup of a text of that size, judging the column when it is due; false when
    // the text is not shared.
    bool counted(qsizetype size)
    {
        if (!m_sharing || size > maxSharedBytes)
            return false;
        if (++m_lookups == m_nextJudgement || m_lookups == earlyJudgement) {
            // Fewer than one cell in shareOneIn repeating: the table costs more than it saves.
            // So early, only next to none repeating: texts drawn evenly from many repeat ever
            // more often as a column goes on, but those that repeat this seldom early are too
            // many for one in eight of them to repeat by the first judgement.
            const bool repeats = m_lookups == earlyJudgement ? m_hits * earlyShare >= m_lookups
                                                             : m_hits * m_shareOneIn >= m_lookups;
            if (m_lookups == m_nextJudgement)
                m_nextJudgement *= 2;
            if (!repeats) {
                m_sharing = false;
                m_values = decltype(m_values)();
                m_keys = decltype(m_keys)();
                return false;
            }
        }
        return true;
    }

    // A copy of the key in blocks that never move; they start small and double, since a
    // wide sheet has an interner for each of many columns.
    QByteArrayView keep(QByteArrayView utf8)
    {
        if (m_keys.empty() || m_blockUsed + utf8.size() > m_blockSize) {
            m_blockSize = std::min<qsizetype>(m_keys.empty() ? 256 : m_blockSize * 2, 65536);
            m_blockSize = std::max(m_blockSize, utf8.size());
            m_keys.push_back(std::make_unique<char[]>(size_t(m_blockSize)));
            m_blockUsed = 0;
        }
        char *copy = m_keys.back().get() + m_blockUsed;
        std::copy(utf8.begin(), utf8.end(), copy);
        m_blockUsed += utf8.size();
        return QByteArrayView(copy, utf8.size());
    }

    QHash<QByteArrayView, T> m_values;
    std::vector<std::unique_ptr<char[]>> m_keys;
    qsizetype m_blockSize = 0;
    qsizetype m_blockUsed = 0;
    qsizetype m_lookups = 0;
    qsizetype m_hits = 0;
    qsizetype m_nextJudgement = firstJudgement;
    qsizetype m_shareOneIn;
    bool m_sharing = true;
    bool m_copyKeys;
};

} // namespace plenwick
