#include "pipeline/stages/cell_fill.h"

#include "formula/cast.h"
#include "pipeline/fill/webhook_caller.h"
#include "pipeline/model/runtime_context.h"

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

const Value &errorCell()
{
    static const Value text(u"#ERROR"_s);
    return text;
}

// The value as the column's type holds it; none when it does not convert.
std::optional<Value> convertForColumn(const Value &value, const TableColumn &column)
{
    switch (column.type) {
    case ColumnType::date: {
        const Converted<DateTime> converted = Cast(value).toDateTime(column.format);
        if (!converted.ok)
            return std::nullopt;
        return converted.value ? Value(*converted.value) : Value();
    }
    case ColumnType::number: {
        const Converted<double> converted = Cast(value).toDouble();
        if (!converted.ok)
            return std::nullopt;
        return converted.value ? Value(*converted.value) : Value();
    }
    case ColumnType::text: {
        const Converted<QString> converted = Cast(value).toStr();
        return converted.value ? Value(*converted.value) : Value();
    }
    }
    return std::nullopt;
}

// Texts of the fill's own, as fills run on several threads at once.
Variables variablesOf(const RuntimeContext &ctx)
{
    Variables variables = ctx.formulaVariables();
    relocateTexts(variables);
    return variables;
}

// Whether the source's cells are what a formula makes: only those can make more text than
// the document and the table hold (a constant is one shared text, a web hook's answers and
// AI texts are bounded where they are received).
bool evaluatesFormula(ValueSource source)
{
    return source == ValueSource::formula || source == ValueSource::dateFormula;
}

} // namespace

CellFill::CellFill(const TableColumn &column, SourceExpression expression,
    const RuntimeContext &ctx, StageTextBudget *budget) :
    m_column(column),
    m_ctx(ctx), m_expression(std::move(expression)), m_columns(ctx.columnIndex()),
    m_variables(variablesOf(ctx)), m_evalContext(m_columns, {}, m_variables, newLookupSerial()),
    m_written(evaluatesFormula(m_expression.source()) ? budget : nullptr)
{
    // A web hook fills text cells only; on another column type no request is sent.
    if (source() == ValueSource::webhook && column.type == ColumnType::text)
        m_webhook = std::make_unique<WebhookCaller>();
}

CellFill::~CellFill() = default;

bool CellFill::pure() const
{
    switch (source()) {
    case ValueSource::formula:
    case ValueSource::dateFormula:
    case ValueSource::constant:
        return !m_webhook && m_expression.pure();
    case ValueSource::aiText:
    case ValueSource::aiImage:
    case ValueSource::webhook:
        break;
    }
    return false;
}

Value CellFill::computedValue(const TableRow &row)
{
    return converted(evaluated(row));
}

QCoro::Task<Value> CellFill::value(const TableRow &row)
{
    std::optional<Value> value = evaluated(row);
    if (value && m_webhook)
        value = Value(co_await m_webhook->execute(m_ctx, *m_column.webhook, row));
    co_return converted(std::move(value));
}

void CellFill::close()
{
    if (m_webhook)
        m_webhook->close();
}

std::optional<Value> CellFill::evaluated(const TableRow &row)
{
    m_evalContext.setRow(row.values);
    try {
        return m_expression.value(m_evalContext);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

Value CellFill::converted(std::optional<Value> value)
{
    if (value)
        value = convertForColumn(*value, m_column);
    if (!value)
        return errorCell();
    if (value->isText())
        m_written.count(value->textView().size());
    return std::move(*value);
}

} // namespace plenwick
