#pragma once

#include "formula/functions/function.h"

namespace plenwick {

// The date functions. Dates are read through their wall-clock fields, local or, for a
// date-time with the UTC flag, UTC; DATE and TODAY build local dates. The calendar
// arithmetic itself is in date_arithmetic.h.

// DATE(year [, month [, day [, hour [, minute [, second]]]]]): numbers truncated toward
// zero, fields rolling over.
class Date final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// NOW(): the clock's moment as a local date-time.
class Now final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// TODAY(): the current local date at 00:00.
class Today final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// YEAR, MONTH, DAY, WEEKDAY (1 = Monday), HOUR, MINUTE, SECOND of a date or a text in the
// default date template, as integers.
class Year final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class Month final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class Day final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class Weekday final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class Hour final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class Minute final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class Second final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// DATEADD(date, amount, unit): calendar months, or elapsed weeks, days, hours, minutes or
// seconds.
class DateAdd final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// DATEBETWEEN(a, b, unit): whole units by which a lies after b, as a double.
class DateBetween final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// STARTOF(date, unit): the first moment of the unit holding the date.
class StartOf final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

// DTEQ, DTGT, DTLT, DTGTE, DTLTE(a, b, withTime): two dates, unconverted, compared as
// moments or, without time, as calendar days.
class DateEqual final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class DateGreaterThan final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class DateLessThan final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class DateGreaterThanEqual final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

class DateLessThanEqual final : public FunctionI {
public:
    Value value(const Arguments &args, const EvalContext &context, CallState &) const override;
};

} // namespace plenwick
