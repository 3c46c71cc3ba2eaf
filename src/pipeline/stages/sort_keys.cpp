#include "pipeline/stages/sort_keys.h"

#include "formula/cast.h"
#include "pipeline/engine/run_error.h"
#include "pipeline/model/runtime_context.h"

#include <cmath>

namespace plenwick {

namespace {

template <class T> int compareOrdered(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareNumbers(double a, double b)
{
    const bool aNaN = std::isnan(a);
    const bool bNaN = std::isnan(b);
    if (aNaN || bNaN)
        return int(aNaN) - int(bNaN);
    return compareOrdered(a, b);
}

} // namespace

SortKeys::SortKeys(const SortBy &by, const RuntimeContext &ctx) : m_ascending(by.ascending)
{
    const ColumnEntry *entry = ctx.columnMap.find(by.columnId);
    if (!entry)
        return;
    m_present = true;
    m_cellIndex = size_t(entry->index);
    m_type = entry->column->type;
    m_keys.reserve(ctx.rows.size());
}

void SortKeys::add(const TableRow &row)
{
    if (!m_present)
        return;
    // Rows keep a cell at every index; a short row reads as none rather than past its end.
    m_keys.push_back(m_cellIndex < row.values.size() ? convert(row.values[m_cellIndex]) : Key());
}

SortKeys::Key SortKeys::convert(const Value &cell) const
{
    Key key;
    if (cell.isNone())
        return key;
    const Cast cast(cell);
    key.state = State::failed;
    switch (m_type) {
    case ColumnType::number:
        if (const Converted<double> converted = cast.toDouble(); converted.value) {
            key.state = State::converted;
            key.number = *converted.value;
        }
        break;
    case ColumnType::date:
        if (const Converted<DateTime> converted = cast.toDateTime(); converted.value) {
            key.state = State::converted;
            key.instant = converted.value->microsecondsSinceEpoch();
        }
        break;
    case ColumnType::text:
        if (Converted<QString> converted = cast.toStr(); converted.value) {
            key.state = State::converted;
            key.text = std::move(*converted.value);
        }
        break;
    }
    return key;
}

int SortKeys::compareConverted(const Key &a, const Key &b) const
{
    switch (m_type) {
    case ColumnType::number:
        return compareNumbers(a.number, b.number);
    case ColumnType::date:
        return compareOrdered(a.instant, b.instant);
    case ColumnType::text:
        // QString orders by UTF-16 code units: "B" before "a", "10" before "9".
        return compareOrdered(QString::compare(a.text, b.text, Qt::CaseSensitive), 0);
    }
    return 0;
}

KeyOrder SortKeys::compare(size_t a, size_t b) const
{
    if (!m_present)
        throw RunError(QString());
    const Key &keyA = m_keys[a];
    const Key &keyB = m_keys[b];
    if (keyA.state == State::none || keyB.state == State::none) {
        if (keyA.state == keyB.state)
            return KeyOrder::equal;
        return keyA.state == State::none ? KeyOrder::first : KeyOrder::second;
    }
    if (keyA.state == State::failed || keyB.state == State::failed) {
        if (keyA.state == keyB.state)
            return KeyOrder::same;
        return keyA.state == State::failed ? KeyOrder::second : KeyOrder::first;
    }
    int order = compareConverted(keyA, keyB);
    if (!m_ascending)
        order = -order;
    return order < 0 ? KeyOrder::first : (order > 0 ? KeyOrder::second : KeyOrder::same);
}

} // namespace plenwick
