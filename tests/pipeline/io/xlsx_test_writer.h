#pragma once

#include <QByteArray>
#include <functional>
#include <xlsxwriter.h>

namespace plenwick::test {

// The bytes of a workbook that libxlsxwriter writes, with `fill` adding its formats, sheets
// and cells; constant-memory mode writes inline strings, row by row. Empty when writing fails.
QByteArray writtenWorkbook(bool constantMemory, const std::function<void(lxw_workbook *)> &fill);

} // namespace plenwick::test
