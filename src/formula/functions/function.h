#pragma once

#include "formula/empty_registry_error.h"
#include "formula/eval_context.h"
#include "formula/expressions/expression.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace plenwick {

// What a lookup call (COLUMN, VAR) found at its last evaluation, so that the next rows
// need not hash the same name again: kept for `key` in the source it was looked up in, a
// column index or a set of variables fixed for the run, named by its serial (see
// ColumnIndex::serial, EvalContext::fixedVariables; 0 keeps nothing).
struct LookupMemo {
    uint64_t source = 0;
    Value key;
    qsizetype position = 0; // COLUMN: the cell's position
    Value value; // VAR: the variable's value
};

// The state one call node keeps from row to row.
struct CallState {
    QHash<QString, Value> kept; // a sequence counter, a generator
    LookupMemo lookup;
};

// One built-in function: its argument bounds (none: unbounded), its help data, and its
// computation over the call's unevaluated argument expressions. The objects keep no state:
// what must outlive a call lives in the calling node's state.
class FunctionI : public std::enable_shared_from_this<FunctionI> {
public:
    virtual ~FunctionI() = default;

    std::optional<int> minArgs;
    std::optional<int> maxArgs;
    QString description; // Markdown
    QString example;
    QString exampleOutput;
    // A pure function reads nothing but its arguments and the row, and keeps nothing in its
    // call state but a lookup memo, which changes no value: a formula of pure calls may run
    // over the rows in any order, on several threads (each with a tree of its own). Only the
    // built-in table says so; any other function runs row by row.
    bool pure = false;
    // A foldable function's value depends on its argument values alone and its call changes
    // nothing: a call of it over constants is computed once a run (see FoldedValue). Only
    // the built-in table says so.
    bool foldable = false;

    virtual Value value(
        const Arguments &args, const EvalContext &context, CallState &callState) const = 0;

    // Puts this function into the registry under the name (`register`, a reserved word in
    // C++): an entry of the same name is replaced and keeps its place.
    void registerAs(const QString &name, bool hidden);
};

// Evaluates args[index]; a missing argument (a call that carries an arity error) is a
// range error.
Value evaluateArgument(const Arguments &args, size_t index, const EvalContext &context);

struct RegisteredFunction {
    QString name;
    std::shared_ptr<FunctionI> function;
    bool hidden = false;
};

// One state of the registry, never changed once published: a reader that holds it reads
// the same entries however the registry changes meanwhile.
class FunctionTable {
public:
    // The entry of `name`, or null; throws EmptyRegistryError while the table is empty.
    const RegisteredFunction *find(const QString &name) const;
    const std::vector<RegisteredFunction> &entries() const { return m_entries; }
    uint64_t generation() const { return m_generation; }

private:
    friend class FunctionRegistry;

    std::vector<RegisteredFunction> m_entries;
    QHash<QString, size_t> m_positions;
    uint64_t m_generation = 1;
};

// The registry of built-in functions, from upper-case name to function and hidden flag,
// in registration order. Formulas run on worker threads read it while the UI thread may
// register: every change publishes a new table whole, and the generation tells a call node
// cheaply whether what it found last time still stands.
class FunctionRegistry {
public:
    FunctionRegistry();

    void add(const QString &name, std::shared_ptr<FunctionI> function, bool hidden);
    // Adds or replaces all of them at once; a registry that already holds every one of
    // them, under its name and with its hidden flag, is left as it is.
    void addAll(const std::vector<RegisteredFunction> &entries);
    void remove(const QString &name);

    // The table as it stands now.
    std::shared_ptr<const FunctionTable> table() const;
    // The entry of `name`, or none; throws EmptyRegistryError while the registry is empty.
    std::optional<RegisteredFunction> find(const QString &name) const;
    // Throws EmptyRegistryError while the registry is empty.
    bool contains(const QString &name) const;
    std::vector<RegisteredFunction> entries() const { return table()->entries(); }
    size_t size() const { return table()->entries().size(); }
    uint64_t generation() const { return m_generation.load(std::memory_order_acquire); }

private:
    // Publishes a changed copy of the current table; writers take turns.
    template <typename Change> void change(Change &&apply);

    std::mutex m_writing;
    // Held only to copy or swap the pointer. (The standard library's atomic shared_ptr
    // reads the pointer in a way ThreadSanitizer cannot tell from a race.)
    mutable std::mutex m_publishing;
    std::shared_ptr<const FunctionTable> m_table;
    std::atomic<uint64_t> m_generation;
};

// The one registry of the program, empty until the first registration.
FunctionRegistry &availableFunctions();

} // namespace plenwick
