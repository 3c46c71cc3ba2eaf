#include "formula/column_index.h"

namespace plenwick {

ColumnIndex::ColumnIndex(std::vector<QString> columnIds) : m_columnIds(std::move(columnIds))
{
    m_positions.reserve(qsizetype(m_columnIds.size()));
    for (size_t i = 0; i < m_columnIds.size(); ++i)
        if (!m_positions.contains(m_columnIds[i])) // a repeated id keeps its first position
            m_positions.insert(m_columnIds[i], qsizetype(i));
}

std::optional<qsizetype> ColumnIndex::position(const QString &id) const
{
    const auto found = m_positions.constFind(id);
    if (found == m_positions.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace plenwick
