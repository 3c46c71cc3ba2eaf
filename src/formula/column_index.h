#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace plenwick {

// The column ids in cell order together with a hash from id to its first position, built
// once per stage so that COLUMN(id) does not scan the ids on every row.
class ColumnIndex {
public:
    ColumnIndex();
    explicit ColumnIndex(std::vector<QString> columnIds);
    // A copy has the same ids and keeps the serial; a moved-from index is empty, and takes
    // a new one.
    ColumnIndex(const ColumnIndex &) = default;
    ColumnIndex &operator=(const ColumnIndex &) = default;
    ColumnIndex(ColumnIndex &&other) noexcept;
    ColumnIndex &operator=(ColumnIndex &&other) noexcept;

    const std::vector<QString> &columnIds() const { return m_columnIds; }
    // The first position of the id, none when it is not among the ids.
    std::optional<qsizetype> position(const QString &id) const;
    // Names these ids in this order: two indexes of one serial find every id at the same
    // position, so a call may keep what it found (see LookupMemo). Never 0.
    uint64_t serial() const { return m_serial; }

private:
    std::vector<QString> m_columnIds;
    QHash<QString, qsizetype> m_positions;
    uint64_t m_serial;
};

// A serial no other source of lookups has had in this process (never 0).
uint64_t newLookupSerial();

} // namespace plenwick
