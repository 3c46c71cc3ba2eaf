#pragma once

#include "pipeline/model/table_row.h"

#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <vector>

namespace plenwick {

// Drops this reference to `held` on a worker: when it is the last one, a big object (a loader
// holding a whole file) is freed there, not on the UI thread.
template <typename T> void releaseOffThread(std::shared_ptr<T> held)
{
    if (!held)
        return;
    // The future is not awaited: nothing waits for the memory to come back.
    (void)QtConcurrent::run([held = std::move(held)]() mutable { held.reset(); });
}

// Lets go of a table's rows. Freeing millions of rows takes long enough to freeze the
// window, so a big table is freed on a worker; a small one at once.
void releaseRows(std::vector<TableRow> rows);

} // namespace plenwick
