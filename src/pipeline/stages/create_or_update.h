#pragma once

#include <QCoro/QCoroTask>
#include <cstdint>

namespace plenwick {

class FilterCondition;
class PageContext;
class RuntimeContext;
class StageReporter;
class TableColumn;

// Fills one column for every row of the run's table: appends it (`append`) or overwrites
// it in place. The value source is prepared once; rows are walked in chunks of 5; each value
// is converted to the column's type, and a value that fails to evaluate or convert becomes
// "#ERROR". Progress and AI tokens go to `reporter`. With a `filter`, only the rows that
// pass it are filled; it is evaluated for all rows before any cell changes, so it sees the
// old values.
//
// Appending fails before changing anything when the column's id is already a column, or
// when its formula does not parse; updating fails when the column is not in the table or
// the filter cannot be built, parsed or evaluated. Either fails part-way with RunLimitError
// once the formula's texts, all rows together, pass RunLimits::stageTextUnits; an added
// column is then taken out again.
// The arguments must stay alive until the task completes.
QCoro::Task<void> createOrUpdate(const TableColumn &column, PageContext &context, bool append,
    RuntimeContext &ctx, StageReporter &reporter, const FilterCondition *filter = nullptr);

// The same with `textUnits` in place of the run's limit, for tests that reach it.
QCoro::Task<void> createOrUpdate(const TableColumn &column, PageContext &context, bool append,
    RuntimeContext &ctx, StageReporter &reporter, const FilterCondition *filter, int64_t textUnits);

} // namespace plenwick
