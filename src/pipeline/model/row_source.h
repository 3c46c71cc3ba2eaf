#pragma once

#include "pipeline/model/table_row.h"

#include <QString>
#include <memory>
#include <vector>

namespace plenwick {

// Rows that a table shows read-only, a cell's text at a time, so that a big table is never
// turned into texts all at once: the run's own rows, or a loaded file's in its loader's form.
// Read from one thread at a time; a source does not change once made.
class RowSource {
public:
    virtual ~RowSource() = default;

    virtual qsizetype rowCount() const = 0;
    // The text the cell shows; "" past the end of its row.
    virtual QString cellText(qsizetype row, qsizetype column) const = 0;
};

// In-memory rows: a cell shows its value's default text.
class TableRowSource final : public RowSource {
public:
    explicit TableRowSource(std::shared_ptr<const std::vector<TableRow>> rows);

    qsizetype rowCount() const override { return qsizetype(m_rows->size()); }
    QString cellText(qsizetype row, qsizetype column) const override;

private:
    std::shared_ptr<const std::vector<TableRow>> m_rows;
};

} // namespace plenwick
