/*
 * Asks the user where the header of a spreadsheet begins and then reads the column list from the
 * file. The sheet's widgets write straight into a shared choice object, which the coroutine reads
 * once the sheet has closed. Only Done lets the work go on; any other way of closing ends it
 * silently. Reading errors are shown to the user, and the columns go to the callback only when
 * nothing failed.
 */
#include "ui/editor/load_file_columns.h"

#include "pipeline/io/csv_processor.h"
#include "pipeline/io/excel_processor.h"
#include "pipeline/model/runtime_config.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <optional>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// More digits than this would overflow nothing, but no sheet has that many rows.
constexpr int skipMaxDigits = 9;

// Shared by the coroutine, the sheet's widgets and the save handler. The defaults are what an
// untouched sheet yields, and done stays false unless the user confirms.
struct HeaderChoice {
    QStringList sheetNames;
    QString sheetName;
    int64_t skipRows = 0;
    int64_t skipColumns = 0;
    bool done = false;
};

// Creates a digits-only field that keeps *target equal to its text. The field stores the bare
// pointer, so target must outlive it; here it points into the choice object that the coroutine
// holds.
OutlinedTextField *skipField(
    const QString &label, const QString &key, int64_t *target, QWidget *parent)
{
    auto *field = new OutlinedTextField(
        { .label = label, .maxLength = skipMaxDigits, .digitsOnly = true }, parent);
    field->setObjectName(key);
    field->setAccessibleName(label);
    field->setText(u"0"_s);
    // A cleared field counts as 0. The largest entry, 999999999, fits easily into the 64-bit
    // target.
    QObject::connect(field, &OutlinedTextField::textChanged, parent,
        [target](const QString &text) { *target = text.isEmpty() ? 0 : text.toLongLong(); });
    return field;
}

} // namespace

QCoro::Task<void> loadFileColumns(QWidget *context, bool wide,
    std::shared_ptr<ProcessorService> processor, OnFileColumns onColumns)
{
    QPointer page(context);
    auto choice = std::make_shared<HeaderChoice>();
    // Null for anything but an Excel processor, which also decides below whether a sheet name is
    // passed on. The pointer stays valid because this coroutine holds processor.
    auto *excel = dynamic_cast<ExcelProcessorService *>(processor.get());
    if (excel) {
        choice->sheetNames = excel->sheetNames();
        // Stops here when there is no sheet, since front() needs a list that is not empty.
        if (choice->sheetNames.isEmpty()) {
            const QString message = u"Could not find any spreadsheet"_s;
            co_await showError(context, message);
            co_return;
        }
        choice->sheetName = choice->sheetNames.front();
    }
    const SheetBuilder builder = [choice](QWidget *, const Refresh &) {
        auto *content = new QWidget;
        content->setObjectName(u"load_columns_sheet"_s);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 8, 0, 0);
        column->setSpacing(16);
        auto *intro = new QLabel(u"Plenwick will analyze the first row of your spreadsheet, "
                                 "utilizing the cell values as column names."_s
                + u" If your spreadsheet does not begin from top left(A1 cell), please skip "
                  "any unrelated rows or columns."_s,
            content);
        intro->setWordWrap(true);
        column->addWidget(intro);
        // With a single sheet there is nothing to ask, and the first name set earlier is used.
        if (choice->sheetNames.size() > 1) {
            auto *sheet = new OutlinedDropdown(u"Select sheet"_s, content);
            sheet->setObjectName(u"select_sheet"_s);
            sheet->setAccessibleName(u"Select sheet"_s);
            sheet->setItems(choice->sheetNames);
            sheet->setCurrentText(choice->sheetName);
            QObject::connect(sheet, &OutlinedDropdown::chosen, content,
                [choice](const QString &name) { choice->sheetName = name; });
            column->addWidget(sheet);
        }
        column->addWidget(skipField(u"Skip rows"_s, u"skip_rows"_s, &choice->skipRows, content));
        column->addWidget(
            skipField(u"Skip columns"_s, u"skip_columns"_s, &choice->skipColumns, content));
        column->addStretch(1);
        return content;
    };
    SheetOptions options;
    options.width = 450;
    options.maxHeight = 400;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    options.saveText = u"Done"_s;
    options.onSave = [choice](QWidget *, const Refresh &) -> QCoro::Task<SaveResult> {
        choice->done = true;
        co_return SaveResult::close;
    };
    co_await showAdaptiveBottomSheet(builder, context, wide, std::move(options));
    // Cancelling leaves the processor untouched and does not call onColumns.
    if (!choice->done)
        co_return;

    // A table whose header starts in cell B3 needs 2 skipped rows and 1 skipped column, so the
    // user enters 2 and 1 and they arrive here unchanged.
    LoadTableConfig config {
        .skipRows = choice->skipRows,
        .skipColumns = choice->skipColumns,
        .includeHeader = true,
        .sheetName = excel ? std::optional<QString>(choice->sheetName) : std::nullopt,
        .rowCount = 100,
    };
    ColumnList columns;
    std::optional<QString> failure;
    try {
        // preprocess must come before tableColumns, as it passes on the skips and the sheet name.
        // A processor of any other kind is left alone and yields an empty list.
        if (excel || dynamic_cast<CsvProcessorService *>(processor.get())) {
            processor->preprocess(config);
            columns = processor->tableColumns();
        }
    } catch (const std::exception &error) {
        // The message is copied out because C++ does not allow co_await inside a catch handler.
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        // The page may have been destroyed while the sheet was open; the error is then dropped, as
        // there is nowhere to show it.
        if (page)
            co_await showError(page, *failure);
        co_return;
    }
    onColumns(std::move(columns));
}

} // namespace plenwick
