#pragma once

#include "formula/evaluate_exception.h"
#include "formula/expressions/expression.h"

namespace plenwick::testing_support {

// What one evaluation gave, as one text to compare: the value's kind and default text, or
// the failure's class (and kind) and message.
inline QString evaluationOutcome(const Expression &tree, const EvalContext &context)
{
    using namespace Qt::StringLiterals;
    try {
        const Value value = tree.value(context);
        return Value::kindName(value.kind()) + u':' + value.defaultText();
    } catch (const EvaluateException &error) {
        return u"EvaluateException:"_s + error.message();
    } catch (const EvaluationError &error) {
        return u"EvaluationError %1:"_s.arg(int(error.kind())) + error.message();
    }
}

} // namespace plenwick::testing_support
