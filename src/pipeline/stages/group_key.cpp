#include "pipeline/stages/group_key.h"

#include "formula/functions/basic.h"

#include <QHashFunctions>
#include <bit>
#include <cmath>

namespace plenwick {

namespace {

bool isNaN(const Value &value)
{
    return value.isDouble() && std::isnan(value.toDouble());
}

// Mixes a kind tag in, so that the text "1", the number 1 and true hash apart.
size_t tagged(Value::Kind kind, size_t hash)
{
    return qHashMulti(0, int(kind), hash);
}

} // namespace

bool groupKeyEquals(const Value &a, const Value &b)
{
    if (isNaN(a) || isNaN(b))
        return isNaN(a) && isNaN(b);
    // Groups gather the rows of one moment, whether a cell holds it as local or UTC time.
    if (a.isDateTime() && b.isDateTime())
        return a.dateTime().microsecondsSinceEpoch() == b.dateTime().microsecondsSinceEpoch();
    return formulaEquals(a, b);
}

size_t groupKeyHash(const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::None:
        return tagged(Value::Kind::None, 0);
    case Value::Kind::Int:
        return tagged(Value::Kind::Int, qHash(value.toInt()));
    case Value::Kind::Double: {
        const double number = value.toDouble();
        if (std::isnan(number))
            return tagged(Value::Kind::Double, 0);
        // A whole number that an integer can hold equals that integer (and -0.0 is 0).
        if (number == std::trunc(number) && number >= -9223372036854775808.0
            && number < 9223372036854775808.0)
            return tagged(Value::Kind::Int, qHash(int64_t(number)));
        return tagged(Value::Kind::Double, qHash(std::bit_cast<uint64_t>(number)));
    }
    case Value::Kind::Text:
        return tagged(Value::Kind::Text, value.textHash());
    case Value::Kind::Bool:
        return tagged(Value::Kind::Bool, value.toBool() ? 1 : 0);
    case Value::Kind::DateTime:
        return tagged(Value::Kind::DateTime, qHash(value.dateTime().microsecondsSinceEpoch()));
    case Value::Kind::List:
        return tagged(Value::Kind::List, qHash(value.listPtr().get()));
    case Value::Kind::Map:
        return tagged(Value::Kind::Map, qHash(value.mapPtr().get()));
    }
    return 0;
}

} // namespace plenwick
