#pragma once

#include "core/value.h"
#include "formula/column_index.h"
#include "formula/eval_context.h"
#include "pipeline/stages/text_budget.h"
#include "pipeline/stages/value_source.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace plenwick {

class RuntimeContext;
class TableColumn;
class WebhookCaller;
struct TableRow;

// The cell of one column for one row at a time, computed from the column's value source
// (constant, formula, date formula, web hook, AI). What every row shares is prepared once:
// the parsed expression, the column index and variables the formulas read, and the web
// hook's client. The value is converted to the column's type; a value that fails to evaluate
// or convert becomes "#ERROR". For the AI sources a row's cell is the empty text that the
// AI request of its chunk later fills.
//
// The texts that a formula source writes are counted on `budget`, when one is given: a cell
// that would pass it throws RunLimitError. The fill counts them a batch at a time, so
// settle() must be called once its rows are done.
//
// The index is taken from the table's columns when the fill is made, so a column being
// added must be in the map by then. The column, the context and the budget must outlive
// the fill.
class CellFill {
public:
    CellFill(const TableColumn &column, SourceExpression expression, const RuntimeContext &ctx,
        StageTextBudget *budget = nullptr);
    ~CellFill();
    CellFill(const CellFill &) = delete;
    CellFill &operator=(const CellFill &) = delete;

    ValueSource source() const { return m_expression.source(); }
    // Whether a row's cell waits for a request (a web hook on a text column); the other
    // sources compute it at once.
    bool sendsRequests() const { return m_webhook != nullptr; }

    // Whether the cells are a constant or a formula of pure calls (Expression::pure), sent
    // nowhere: then fills of the same column may compute rows on several threads, one fill
    // per thread.
    bool pure() const;

    // The cell of one row, for a source that sends no request.
    Value computedValue(const TableRow &row);
    // The cell of one row from any source. A web hook's request is answered, and its
    // configured sleep waited out, before the task completes; a request that cannot be
    // prepared (see WebhookCaller::execute) is thrown. The row must outlive the task.
    QCoro::Task<Value> value(const TableRow &row);

    // Spends on the budget what this fill has counted and not yet spent; throws
    // RunLimitError when that passes it.
    void settle() { m_written.settle(); }

    // Releases the web hook's client; a request still running is aborted.
    void close();

private:
    std::optional<Value> evaluated(const TableRow &row);
    Value converted(std::optional<Value> value);

    const TableColumn &m_column;
    const RuntimeContext &m_ctx;
    const SourceExpression m_expression;
    const ColumnIndex m_columns;
    const Variables m_variables;
    EvalContext m_evalContext;
    std::unique_ptr<WebhookCaller> m_webhook;
    TextTally m_written; // the formulas' texts, for a formula source
};

} // namespace plenwick
