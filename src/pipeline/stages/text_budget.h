#pragma once

#include <QtGlobal>
#include <atomic>
#include <cstdint>

namespace plenwick {

// The text, in UTF-16 code units, that the formulas of one stage may write into the table,
// all rows together (RunLimits::stageTextUnits). The bounds per row (size_limits.h) keep one
// row from making too much; this keeps many rows, each within its bound, from making more
// together than memory holds. Shared by the threads that fill the stage's rows.
class StageTextBudget {
public:
    explicit StageTextBudget(int64_t allowance) : m_allowance(allowance) {}
    StageTextBudget(const StageTextBudget &) = delete;
    StageTextBudget &operator=(const StageTextBudget &) = delete;

    // Adds `units` to what the stage has written; throws RunLimitError once the total is
    // past the allowance, for this call and every later one, so every thread stops.
    void spend(int64_t units);

    // How much a thread gathers before it spends (TextTally): rarely enough that short
    // texts leave the shared count alone for thousands of rows, often enough that the
    // threads together pass the allowance by little.
    int64_t batchUnits() const;

private:
    const int64_t m_allowance;
    std::atomic<int64_t> m_spent { 0 };
};

// One thread's count of the texts it writes, spent on a budget a batch at a time.
class TextTally {
public:
    // Counts nothing without a budget.
    explicit TextTally(StageTextBudget *budget) :
        m_budget(budget), m_batch(budget ? budget->batchUnits() : 0)
    {
    }

    void count(qsizetype units)
    {
        if (!m_budget)
            return;
        m_pending += units;
        if (m_pending >= m_batch)
            settle();
    }

    // Spends what is counted and not yet spent; throws as StageTextBudget::spend. Called
    // once the thread's rows are written, since a batch not yet full is not spent before.
    void settle();

private:
    StageTextBudget *m_budget;
    int64_t m_batch;
    int64_t m_pending = 0;
};

} // namespace plenwick
