#pragma once

// Shared by the formula suites: the registry filled, stand-ins for functions that other
// parts of the language provide (registered only while they are missing), and helpers
// that parse and evaluate a formula against one row.
#include "formula/cast.h"
#include "formula/evaluate_exception.h"
#include "formula/expressions/expression.h"
#include "formula/functions/function.h"
#include "formula/functions/function_table.h"
#include "formula/wick_parser.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace plenwick::testing_support {

using namespace Qt::StringLiterals;

// SUM(1..): the sum of its numbers as a double.
class StandInSum final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override
    {
        double sum = 0;
        for (const ExpressionPtr &arg : args)
            sum += arg->value(context).numberAsDouble();
        return sum;
    }
};

// LEN(text): the length as an integer.
class StandInLen final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override
    {
        return int64_t(evaluateArgument(args, 0, context).text().size());
    }
};

// NOW(): a fixed moment.
class StandInNow final : public FunctionI {
public:
    Value value(const Arguments &, const EvalContext &, CallState &) const override
    {
        return DateTime();
    }
};

// SEQUENCE(start, step): counts on from row to row in the call's own state.
class StandInSequence final : public FunctionI {
public:
    Value value(
        const Arguments &args, const EvalContext &context, CallState &callState) const override
    {
        const double start = evaluateArgument(args, 0, context).numberAsDouble();
        const double step = evaluateArgument(args, 1, context).numberAsDouble();
        const auto found = callState.kept.constFind(u"__SEQ__"_s);
        const double next = found == callState.kept.constEnd() ? start : found->toDouble() + step;
        callState.kept.insert(u"__SEQ__"_s, next);
        return next;
    }
};

// A constant, for registry tests.
class Constant final : public FunctionI {
public:
    explicit Constant(Value result) : m_result(std::move(result)) {}
    Value value(const Arguments &, const EvalContext &, CallState &) const override
    {
        return m_result;
    }

private:
    Value m_result;
};

// A node holding a ready value, to hand functions arguments of every kind.
class ValueExpression final : public Expression {
public:
    explicit ValueExpression(Value value) : m_value(std::move(value)) {}
    Value value(const EvalContext &) const override { return m_value; }
    void appendCompactText(QString &out) const override { out += m_value.defaultText(); }

private:
    Value m_value;
};

class FormulaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerFunctions();
        standIn(u"SUM"_s, std::make_shared<StandInSum>(), 1, std::nullopt);
        standIn(u"LEN"_s, std::make_shared<StandInLen>(), 1, 1);
        standIn(u"NOW"_s, std::make_shared<StandInNow>(), 0, 0);
        standIn(u"SEQUENCE"_s, std::make_shared<StandInSequence>(), 2, 3);
    }
    void TearDown() override
    {
        for (const QString &name : m_standIns)
            availableFunctions().remove(name);
    }

    static ExpressionPtr parse(const QString &text) { return parseFormula(text); }

    // Evaluates against the columns and variables the test set up.
    Value evaluate(const QString &text) const
    {
        const ExpressionPtr tree = parse(text);
        return tree->value(context());
    }

    EvalContext context() const { return EvalContext(m_index, m_row, variables); }

    void setColumns(std::vector<std::pair<QString, Value>> cells)
    {
        std::vector<QString> ids;
        m_row.clear();
        for (auto &[id, value] : cells) {
            ids.push_back(id);
            m_row.push_back(value);
        }
        m_index = ColumnIndex(std::move(ids));
    }

    Variables variables;

private:
    void standIn(const QString &name, std::shared_ptr<FunctionI> function,
        std::optional<int> minArgs, std::optional<int> maxArgs)
    {
        if (availableFunctions().contains(name))
            return;
        function->minArgs = minArgs;
        function->maxArgs = maxArgs;
        function->registerAs(name, false);
        m_standIns << name;
    }

    QStringList m_standIns;
    ColumnIndex m_index;
    ValueList m_row;
};

inline std::string caseName(const char *label)
{
    std::string name;
    for (const char c : std::string(label))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

} // namespace plenwick::testing_support

namespace plenwick::testing_support {

template <typename Case>
class FormulaCases : public FormulaTest, public ::testing::WithParamInterface<Case> {
};

} // namespace plenwick::testing_support
