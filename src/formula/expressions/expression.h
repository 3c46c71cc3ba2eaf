#pragma once

#include "core/value.h"
#include "formula/eval_context.h"
#include "formula/parse_exception.h"

#include <QString>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace plenwick {

// A node of a parsed formula: where it stands in the text (inclusive UTF-16 positions,
// none where the parser does not place it), the parse error stored on it, and its value
// for one row. Evaluation never looks at stored errors. A tree is not changed after
// parsing, apart from the state that call nodes keep from row to row.
class Expression {
public:
    virtual ~Expression() = default;

    std::optional<int> start() const { return m_start; }
    // A call reads the end it was made with, whatever a parselet assigns later.
    virtual std::optional<int> end() const { return m_end; }
    const std::optional<ParseException> &error() const { return m_error; }

    void setStart(std::optional<int> start) { m_start = start; }
    void setEnd(std::optional<int> end) { m_end = end; }
    void setError(std::optional<ParseException> error) { m_error = std::move(error); }

    // Levels of nodes from here down, counting this one; kept so the parser can refuse
    // trees deeper than evaluation can safely recurse.
    int depth() const { return m_depth; }

    // True when every call in the tree names a pure function (FunctionI::pure) as the
    // registry stands now: the tree's value for a row depends on that row alone.
    virtual bool pure() const { return true; }
    // True when the tree's value is the same at every evaluation, as the registry stands
    // now: a literal, or an operator or a call of a foldable function (FunctionI::foldable)
    // whose operands are all constant. Such a node computes its value once (FoldedValue).
    virtual bool constant() const { return false; }
    // For a call of the built-in LOWER with one argument, that argument, so that a test that
    // ignores case can read it without the lowered copy; null for anything else. Throws what
    // finding the function throws, as evaluating the call would.
    virtual const Expression *lowerCaseOperand(const EvalContext &) const { return nullptr; }

    // Throws FormulaError (or whatever a function lets through) when it fails.
    virtual Value value(const EvalContext &context) const = 0;

    // A compact form of the tree for tests and the developer tool: plus(1,times(2,3)).
    virtual void appendCompactText(QString &out) const = 0;
    QString compactText() const;

protected:
    void setDepthAbove(const Expression &child) { m_depth = std::max(m_depth, child.m_depth + 1); }

private:
    int m_depth = 1;
    std::optional<int> m_start;
    std::optional<int> m_end;
    std::optional<ParseException> m_error;
};

using ExpressionPtr = std::unique_ptr<Expression>;
using Arguments = std::vector<ExpressionPtr>;

} // namespace plenwick
