#include "pipeline/stages/sort_keys.h"

#include "formula/cast.h"
#include "pipeline/engine/run_error.h"
#include "pipeline/model/runtime_context.h"

#include <cmath>

namespace plenwick {

namespace {

int compareNumbers(double a, double b)
{
    const bool aNaN = std::isnan(a);
    const bool bNaN = std::isnan(b);
    if (aNaN || bNaN)
        return int(aNaN) - int(bNaN);
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

SortKeys::SortKeys(const SortBy &by, const RuntimeContext &ctx) : m_ascending(by.ascending)
{
    if (const ColumnEntry *entry = ctx.columnMap.find(by.columnId)) {
        m_present = true;
        m_cellIndex = size_t(entry->index);
        m_type = entry->column->type;
    }
    const size_t rows = ctx.rows.size();
    if (!m_present)
        return;
    m_states.reserve(rows);
    switch (m_type) {
    case ColumnType::number:
        m_numbers.reserve(rows);
        break;
    case ColumnType::date:
        m_instants.reserve(rows);
        break;
    case ColumnType::text:
        m_texts.reserve(rows);
        break;
    }
}

void SortKeys::add(const TableRow &row)
{
    if (!m_present)
        return;
    const Value none;
    const Value &cell = m_cellIndex < row.values.size() ? row.values[m_cellIndex] : none;
    State state = State::none;
    double number = 0;
    int64_t instant = 0;
    QString text;
    if (!cell.isNone()) {
        const Cast cast(cell);
        switch (m_type) {
        case ColumnType::number: {
            const Converted<double> converted = cast.toDouble();
            state = converted.value ? State::converted : State::failed;
            number = converted.value.value_or(0);
            break;
        }
        case ColumnType::date: {
            const Converted<DateTime> converted = cast.toDateTime();
            state = converted.value ? State::converted : State::failed;
            if (converted.value)
                instant = converted.value->microsecondsSinceEpoch();
            break;
        }
        case ColumnType::text: {
            Converted<QString> converted = cast.toStr();
            state = converted.value ? State::converted : State::failed;
            text = std::move(converted.value).value_or(QString());
            break;
        }
        }
    }
    m_states.push_back(state);
    switch (m_type) {
    case ColumnType::number:
        m_numbers.push_back(number);
        break;
    case ColumnType::date:
        m_instants.push_back(instant);
        break;
    case ColumnType::text:
        m_texts.push_back(std::move(text));
        break;
    }
}

int SortKeys::compareConverted(size_t a, size_t b) const
{
    switch (m_type) {
    case ColumnType::number:
        return compareNumbers(m_numbers[a], m_numbers[b]);
    case ColumnType::date:
        return m_instants[a] < m_instants[b] ? -1 : (m_instants[a] > m_instants[b] ? 1 : 0);
    case ColumnType::text: {
        // QString orders by UTF-16 code units: "B" before "a", "10" before "9".
        const int order = QString::compare(m_texts[a], m_texts[b], Qt::CaseSensitive);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    }
    return 0;
}

KeyOrder SortKeys::compare(size_t a, size_t b) const
{
    if (!m_present)
        throw RunError(QString());
    const State stateA = m_states[a];
    const State stateB = m_states[b];
    if (stateA == State::none || stateB == State::none) {
        if (stateA == stateB)
            return KeyOrder::equal;
        return stateA == State::none ? KeyOrder::first : KeyOrder::second;
    }
    if (stateA == State::failed || stateB == State::failed) {
        if (stateA == stateB)
            return KeyOrder::same;
        return stateA == State::failed ? KeyOrder::second : KeyOrder::first;
    }
    int order = compareConverted(a, b);
    if (!m_ascending)
        order = -order;
    return order < 0 ? KeyOrder::first : (order > 0 ? KeyOrder::second : KeyOrder::same);
}

} // namespace plenwick
