#include "ui/run/release_rows.h"

#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace plenwick {

namespace {

// Below this, freeing takes less than starting a worker.
constexpr size_t rowsFreedInPlace = 10'000;

} // namespace

void releaseRows(std::vector<TableRow> rows)
{
    if (rows.size() <= rowsFreedInPlace)
        return;
    auto held = std::make_shared<std::vector<TableRow>>(std::move(rows));
    // The future is not awaited: nothing waits for the memory to come back.
    // Only the worker holds the rows, so they are freed there.
    (void)QtConcurrent::run([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace plenwick
