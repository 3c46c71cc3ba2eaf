#pragma once

#include "formula/functions/function.h"

namespace plenwick {

// Value equality of the formulas: numbers by value (1 equals 1.0, NaN equals nothing),
// texts by UTF-16 code units, date-times by moment and UTC flag, lists and maps by
// identity, none only to none; values of different kinds are never equal.
bool formulaEquals(const Value &a, const Value &b);

// The order of two numbers by value, exact for integers beyond 2^53: less than zero,
// zero or greater than zero, none when either is NaN.
std::optional<int> compareNumbers(const Value &a, const Value &b);

// COLUMN(id): the current row's cell of that column.
class Column final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// VAR(name): the variable's value, none when there is no such key.
class Var final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class Equal final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class GreaterThan final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class LessThan final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class GreaterThanEqual final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class LessThanEqual final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// AND and OR evaluate every argument (no short cut) and skip those that are none.
class And final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class Or final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class Not final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// IF evaluates only the branch it chooses, so state-keeping calls in the other one do not
// advance.
class If final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

} // namespace plenwick
