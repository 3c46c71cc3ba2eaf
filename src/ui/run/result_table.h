#pragma once

#include "pipeline/model/row_source.h"
#include "pipeline/model/table_row.h"
#include "pipeline/output/file_saver.h"
#include "ui/models/result_table_model.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace plenwick {

// What the result table shows of a written file: its rows as the file's loader holds them,
// their texts made as they are shown.
struct ViewData {
    ViewData() = default;
    ViewData(ViewData &&) = default;
    ViewData &operator=(ViewData &&) = default;
    // A view given up on the way (its page closed) may hold a whole file; it is let go of on
    // a worker.
    ~ViewData();

    QStringList headers;
    std::shared_ptr<const RowSource> rows;
};

// How long a cell's picture may take to load before the cell gives up and shows its address:
// 60 s. Tests shorten it; zero or less restores it.
void setGridPictureTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds gridPictureTimeout();

// True for the address of a generated picture: the image host's base address, "/u", and
// ".jpg" at the end (exactly; ".JPG" is not one).
bool isImage(const QString &text);

// Rows shown read-only, page by page, in an adaptive bottom sheet (key "table_grid"):
// 200-wide columns under a bold header, cells cut to ten lines, picture addresses loaded
// as pictures, "Done" closes it. Shown once.
class TableGrid {
public:
    TableGrid(std::vector<TableRow> rows, QStringList headers, bool wide);
    // Rows the caller shares, so a big table is not copied to be shown.
    TableGrid(std::shared_ptr<std::vector<TableRow>> rows, QStringList headers, bool wide);
    // Rows whose texts the source makes as they are shown.
    TableGrid(std::shared_ptr<const RowSource> rows, QStringList headers, bool wide);
    ~TableGrid();
    TableGrid(const TableGrid &) = delete;
    TableGrid &operator=(const TableGrid &) = delete;

    // The page at key (see gridPage).
    GridPage fetchPage(int key) const;
    // Completes when the sheet has closed; the rows are freed off the UI thread after.
    QCoro::Task<void> show(QWidget *context);

private:
    std::shared_ptr<const RowSource> m_rows;
    QStringList m_headers;
    bool m_wide = false;
    bool m_shown = false;
};

// Re-reads a written output through the table loaders: its header names and rows (a
// workbook of several sheets asks for one first, key "sheet_picker"). None when the picker
// was dismissed or a step failed (the failure has been shown). Writes nothing to the
// output folder. The rows stay in the loader's form, and every long step runs on a worker
// under the loader, which follows the reading where the loader can tell how far it is.
QCoro::Task<std::optional<ViewData>> prepareViewData(
    QWidget *context, bool wide, FileSaverPtr fileSaver);

// The sheet picker alone: one outlined button per sheet name; none when dismissed.
QCoro::Task<std::optional<QString>> pickSheet(QWidget *context, bool wide, QStringList sheets);

} // namespace plenwick
