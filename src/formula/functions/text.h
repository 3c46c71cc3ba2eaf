#pragma once

#include "formula/functions/function.h"

namespace plenwick {

// The text functions that search, join, measure and convert. Positions and lengths count
// UTF-16 code units. Where two arguments are read, the text is evaluated before what is
// looked for in it. FIND, STARTSWITH, ENDSWITH and TEXT's format take default texts (the
// literal 1 is "1.0"); SPLIT's text, JOIN, LEN, LOWER, UPPER and TOTEXT take Cast.toStr.

// FIND(needle, text): the 1-based position of the first occurrence, 0 when there is none.
class Find final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// SPLIT(text, separator): the pieces between the separators, empty pieces kept; an empty
// separator splits into single code units. A none text gives an empty list.
class Split final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// JOIN(separator, value, ...): a list argument is one value, its items joined by ",".
class Join final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// LEN(text): the number of code units.
class Len final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// STARTSWITH(prefix, text), ENDSWITH(suffix, text): compared code unit by code unit.
class StartsWith final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class EndsWith final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// TEXT(value, format): the value rendered through a spreadsheet format code.
class Text final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// LOWER(text), UPPER(text): full Unicode case mapping, independent of any locale.
class Lower final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// LOWER's value for its evaluated argument: none fails, anything else is lowered as text.
Value loweredValue(const Value &argument);

class Upper final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// TOTEXT(value): Cast.toStr of the value.
class ToText final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

} // namespace plenwick
