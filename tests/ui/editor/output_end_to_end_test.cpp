// An output set up through the widgets, from "Add output" to Save, then run over a CSV file
// holding the sample values: every written cell equals the sample its card showed.
#include "pipeline/io/csv_processor.h"
#include "pipeline/io/excel_processor.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/stage_reporter.h"
#include "pipeline/output/output_folder_fixture.h"
#include "pipeline/run/run_pipeline.h"
#include "pipeline/services/pipeline_service.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/editor/date_format_list.h"
#include "ui/editor/editor_test_support.h"
#include "ui/editor/export_column.h"
#include "ui/editor/export_column_list.h"
#include "ui/editor/formula_input.h"
#include "ui/editor/number_format_selector.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/editor/text_with_formula_input.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/tab_controller.h"
#include "ui/models/formula_suggestion_model.h"
#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// The number has more decimals than the format typed later, so rounding shows, and its thousands
// separator forces a quoted CSV field. The date is written in the very format that SetUp gives the
// column.
constexpr char inputCsv[] = "region,revenue,sold on\r\n"
                            "North,1234.567,1990-07-23 13:22:59\r\n";

// Quotes a field as CSV needs when it holds a comma: 1,234.6 becomes "1,234.6" with its quotes,
// while Juli 23 1990 stays bare. Quotes inside the text are not doubled, so use it just for
// samples without them.
QString csvField(const QString &text)
{
    return text.contains(u',') ? u'"' + text + u'"' : text;
}

// Opens the editor on a stored pipeline and lets the test work through its widgets. The test reads
// the result back with stored() and passes that to run(), so what runs is what was saved and not
// the state of the page.
class OutputEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        PipelineDetail seeded = test::runnablePipeline(u"Sales"_s);
        // The order matches the header of inputCsv, because run() maps columns by position. The
        // short ids "reg", "rev" and "sold" are also the suffixes by which card() finds the
        // widgets.
        seeded.input.columns = {
            std::make_shared<TableColumn>(u"region"_s, ColumnType::text, u"reg"_s),
            std::make_shared<TableColumn>(u"revenue"_s, ColumnType::number, u"rev"_s),
            std::make_shared<TableColumn>(u"sold on"_s, ColumnType::date, u"sold"_s),
        };
        seeded.input.columns[2]->format = u"{::yyyy}-{::MM}-{::dd} {::HH}:{::mm}:{::ss}"_s;
        test::seedPipeline(shell, seeded);
        detail = std::make_shared<PipelineDetail>(seeded);
        navigator = test::makeNavigator({ 1300, 900 });
        edit = new PipelineEdit(
            { .detail = detail, .servicePack = shell.servicePack.get(), .wide = true });
        navigator->push(edit);
        // Tab 2 is the Output tab.
        edit->scaffold()->tabController()->setIndex(2);
        settle();
    }

    // Read anew on each call, since pages open and close during the test and a kept pointer would
    // go stale.
    QWidget *top() const { return navigator->topContent(); }
    // Finds a card only while the output's settings page is on top.
    ExportColumn *card(const QString &id) const
    {
        return find<ExportColumn>(top(), u"export_column_"_s + id);
    }
    // The button that opens the format page carries the formatted sample as its text.
    QString sampleOf(const QString &id) const
    {
        return find<QPushButton>(card(id), u"output_format"_s)->text();
    }
    void tapTile(const QString &key)
    {
        auto *tile = find<ListTile>(top(), key);
        // A failed ASSERT leaves just this helper; the calling test carries on.
        ASSERT_TRUE(tile) << key.toStdString();
        Q_EMIT tile->clicked();
        settle();
    }

    PipelineDetail stored() { return test::storedPipeline(shell, detail->id); }

    // The stored pipeline over the CSV file, as the run dialog runs it; the files it made.
    std::vector<std::pair<QString, FileSaverPtr>> run(PipelineDetail document)
    {
        // Both runs of the test use this path, so the second one overwrites the file of the first.
        const QString path = bases.root() + u"/sales.csv"_s;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(inputCsv);
        // Closed here so that the text is on disk before the loader reads the path.
        file.close();
        CsvProcessorService loader(ByteStream::fromFile(path));
        runTask(loader.load());
        loader.preprocess(LoadTableConfig {});
        RuntimeConfig config;
        ColumnMap columnMap;
        // Column i of the document is read from column i of the file: region from 0, revenue from
        // 1, sold on from 2. Both maps are keyed by column id and must agree on the position.
        for (size_t i = 0; i < document.input.columns.size(); ++i) {
            config.mapColumnConfig.set(document.input.columns[i]->id,
                MapColumnConfig { true, int64_t(i), InvalidOp::stop });
            columnMap.set(document.input.columns[i]->id,
                ColumnEntry { int64_t(i), document.input.columns[i] });
        }
        RuntimeContext ctx(columnMap, nullptr, config.extraHeaders, {});
        // The rows must be in the context before the pipeline runs over it.
        ctx.rows = loader.build(document, config);
        std::vector<StageReporter> reporters;
        std::vector<std::pair<QString, FileSaverPtr>> files;
        RecordingPageContext page;
        // The run just hands out savers, which are collected by name in the order they arrive.
        runTask(runPipeline(page, ctx, document, reporters,
            { .onFile = [&files](const QString &name, FileSaverPtr saver) {
                files.emplace_back(name, std::move(saver));
            } }));
        // Each saver is processed before the list is returned, so the caller can read content()
        // and xfile.
        for (const auto &[name, saver] : files)
            runTask(saver->process());
        return files;
    }

    // Members are destroyed in reverse order: the navigator with its editor goes first, then the
    // shell whose service pack the editor was given, and the folders last.
    test::ScopedOutputBases bases;
    test::Shell shell;
    std::shared_ptr<PipelineDetail> detail;
    std::unique_ptr<Navigator> navigator;
    PipelineEdit *edit = nullptr;
};

// Sets up one output by hand, saves it and runs it as CSV, then switches the same output to XLSX
// and runs it again. Both files are compared with the samples read from the cards just before the
// first save.
TEST_F(OutputEndToEnd, WhatTheCardsShowIsWhatTheFilesHold)
{
    test::pressKey(navigator.get(), u"Add output"_s);
    ASSERT_EQ(top()->objectName(), u"export_config"_s);

    // The file name: a formula with the region chip.
    QLineEdit *fileName
        = find<TextWithFormulaInput>(top(), u"file_name_input"_s)->field()->lineEdit();
    fileName->setFocus();
    // Typing "=" is expected to open the formula page, which then becomes the top content.
    test::typeText(fileName, u"="_s);
    auto *formula = qobject_cast<FormulaInput *>(top());
    ASSERT_TRUE(formula);
    QAbstractItemModel *suggestions = formula->suggestionList()->model();
    int regionRow = -1;
    for (int row = 0; row < suggestions->rowCount(); ++row) {
        const QModelIndex index = suggestions->index(row, 0);
        // Header rows are skipped, so a section title that reads "region" cannot be taken for the
        // column.
        if (!index.data(FormulaSuggestionModel::IsHeaderRole).toBool()
            && index.data().toString() == u"region"_s)
            regionRow = row;
    }
    ASSERT_GE(regionRow, 0);
    Q_EMIT formula->suggestionList()->activated(suggestions->index(regionRow, 0));
    settle();
    formula->scaffold()->saveButton()->click();
    settle();
    ASSERT_EQ(top()->objectName(), u"export_config"_s);

    // The date column in de-DE with the second preset.
    find<QPushButton>(card(u"sold"_s), u"output_format"_s)->click();
    settle();
    test::pressKey(top(), u"locale_button"_s);
    auto *locales = find<LocaleList>(top(), u"locale_list"_s);
    ASSERT_TRUE(locales);
    test::typeInto(locales, u"locale_search"_s, u"de-DE"_s);
    // The search narrows the list first, so that item 0 is the de-DE entry.
    Q_EMIT locales->list()->itemClicked(locales->list()->item(0));
    settle();
    tapTile(u"date_preset_1"_s);
    test::pressKey(top(), u"save_button"_s); // "Done"
    ASSERT_EQ(top()->objectName(), u"export_config"_s);
    EXPECT_EQ(sampleOf(u"sold"_s), u"Juli 23 1990"_s);

    // The number column with a typed code.
    find<QPushButton>(card(u"rev"_s), u"output_format"_s)->click();
    settle();
    // This preset is the one that brings up the field for a typed code.
    tapTile(u"number_preset_14"_s);
    auto *code = find<QLineEdit>(top(), u"number_format_input"_s);
    ASSERT_TRUE(code);
    test::typeText(code, u"#,##0.0"_s);
    test::pressKey(top(), u"save_button"_s); // "Apply"
    ASSERT_EQ(top()->objectName(), u"export_config"_s);
    // 1234.567 with one decimal rounds to 1234.6, and the comma groups the thousands.
    EXPECT_EQ(sampleOf(u"rev"_s), u"1,234.6"_s);

    // The date column dragged to the top.
    ExportColumn *sold = card(u"sold"_s);
    // The offset runs from the centre of the dragged card to the centre of the first one, plus 2
    // pixels further up. With centres at 250 and 50 it would be -202. Stopping short of that
    // centre might not move the card ahead of it.
    test::dragFrom(sold->dragHandle(),
        card(u"reg"_s)->geometry().center().y() - sold->geometry().center().y() - 2);
    settle();
    // Kept as text now, because the cards are gone once the page is saved and closed.
    const QString dateSample = sampleOf(u"sold"_s);
    const QString numberSample = sampleOf(u"rev"_s);
    test::pressKey(top(), u"save_button"_s);
    EXPECT_EQ(top(), edit) << "page and loader closed";

    ASSERT_EQ(stored().exports.size(), 1u);
    ExportConfig expected(mainTableName, u"csv"_s);
    expected.fileName = u"=COLUMN(\"reg\")"_s;
    expected.fileNameFormula = true;
    // The order is the one after the drag. The untouched region column keeps the default format
    // and locale.
    expected.configs = {
        { .columnId = u"sold"_s, .format = u"{::MMMM} {::dd} {::yyyy}"_s, .locale = u"de-DE"_s },
        { .columnId = u"reg"_s },
        { .columnId = u"rev"_s, .format = u"#,##0.0"_s, .locale = u""_s },
    };
    // Comparing the dumped JSON covers every stored field and the order of the columns at once.
    EXPECT_EQ(stored().exports[0].toJson().dump(), expected.toJson().dump());
    // The title shows the formula with the column's name, although the stored text refers to it by
    // the id "reg".
    EXPECT_EQ(find<ListTile>(edit, u"output_row_0"_s)->title(), u"fx([region]).csv"_s);

    const auto csv = run(stored());
    ASSERT_EQ(csv.size(), 1u);
    EXPECT_EQ(csv[0].first, u"North.csv"_s);
    ASSERT_TRUE(csv[0].second->xfile);
    EXPECT_EQ(QFileInfo(*csv[0].second->xfile).fileName(), u"North.csv"_s);
    const QString written = QString::fromUtf8(csv[0].second->content());
    // The header comes in the dragged order, lines are separated by CRLF, and no line break
    // follows the last row.
    EXPECT_EQ(written,
        u"sold on,region,revenue\r\n"_s + csvField(dateSample) + u",North,"_s
            + csvField(numberSample));

    // The same as a workbook with a sheet name, read back by the XLSX loader.
    test::pressKey(edit, u"output_row_0"_s);
    auto *format = find<OutlinedDropdown>(top(), u"export_format"_s)->comboBox();
    const int xlsx = format->findText(u"xlsx"_s);
    format->setCurrentIndex(xlsx);
    // QComboBox emits activated() only for a user's choice, not for setCurrentIndex, so it is sent
    // by hand.
    Q_EMIT format->activated(xlsx);
    settle();
    QLineEdit *sheet
        = find<TextWithFormulaInput>(top(), u"sheet_name_input"_s)->field()->lineEdit();
    ASSERT_TRUE(sheet->isVisibleTo(top()));
    sheet->setFocus();
    // Selects the present text so that typing replaces it instead of adding to it.
    sheet->selectAll();
    test::typeText(sheet, u"Sales"_s);
    test::pressKey(top(), u"save_button"_s);
    EXPECT_EQ(find<ListTile>(edit, u"output_row_0"_s)->title(), u"fx([region]).xlsx: Sales"_s);

    const auto book = run(stored());
    ASSERT_EQ(book.size(), 1u);
    EXPECT_EQ(book[0].first, u"North.xlsx"_s);
    ExcelProcessorService reader(ByteStream::fromBytes(book[0].second->content()));
    runTask(reader.load());
    EXPECT_EQ(reader.sheetNames(), QStringList { u"Sales"_s });
    reader.preprocess(LoadTableConfig { .sheetName = u"Sales"_s });
    const std::vector<TableRow> rows = reader.simpleBuild();
    // The header is not counted as a row, so one line of data gives one row.
    ASSERT_EQ(rows.size(), 1u);
    QStringList cells;
    for (const Value &cell : rows[0].values)
        cells.append(cell.defaultText());
    // The workbook cell must read as the sample itself, without the quotes that CSV adds around
    // 1,234.6.
    EXPECT_EQ(cells, (QStringList { dateSample, u"North"_s, numberSample }));
}

} // namespace
} // namespace plenwick
