#pragma once

#include "pipeline/contracts/release_off_thread.h"
#include "pipeline/model/table_row.h"

#include <vector>

namespace plenwick {

// Lets go of a table's rows. Freeing millions of rows takes long enough to freeze the
// window, so a big table is freed on a worker; a small one at once.
void releaseRows(std::vector<TableRow> rows);

} // namespace plenwick
