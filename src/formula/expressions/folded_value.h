#pragma once

#include "core/value.h"
#include "formula/eval_context.h"

#include <cstdint>

namespace plenwick {

class Expression;

// What a call or an operator node keeps of its value when it is constant (all its operands
// constant, every function in it foldable): the first evaluation that succeeds is kept and
// handed out at every later one, so LOWER("Gift") over a million rows is lowered once.
// Trees are made per run and per thread, so a kept value lasts one run on one thread; a
// change of the function registry starts over.
//
// Results stay those of evaluating every time. An evaluation that throws keeps nothing, so
// a failing constant fails again at every row, at the same point with the same text. What
// the evaluation counted against the row's allowance of made text is counted again at
// every hand-out, so a row still fails where it would have; a value that counted both kinds
// is not kept, as which limit a row reaches first would depend on their order. Lists and
// maps are not kept either: each evaluation makes a new one, and they compare by identity.
class FoldedValue {
public:
    template <typename Evaluate>
    Value value(const Expression &node, const EvalContext &context, Evaluate &&evaluate) const
    {
        if (!current())
            restart(node);
        if (m_state == State::kept) {
            context.chargeMade(m_charges.made);
            context.chargeRepeated(m_charges.repeated);
            return m_value;
        }
        if (m_state == State::perCall)
            return evaluate();
        const EvalContext::Charges before = context.charges();
        Value value = evaluate();
        keep(value, before, context.charges());
        return value;
    }

private:
    enum class State : uint8_t { perCall, toKeep, kept };

    bool current() const;
    void restart(const Expression &node) const;
    void keep(const Value &value, EvalContext::Charges before, EvalContext::Charges after) const;

    mutable Value m_value;
    mutable EvalContext::Charges m_charges;
    mutable uint64_t m_generation = 0;
    mutable State m_state = State::perCall;
};

} // namespace plenwick
