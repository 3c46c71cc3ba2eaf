// A whole headless run: a CSV file through its loader and runPipeline (no stages) into CSV,
// JSON and XLSX files, each read back from the file its saver wrote.
#include "format/date_template.h"
#include "formula/functions/function_table.h"
#include "pipeline/io/csv_processor.h"
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/stage_reporter.h"
#include "pipeline/output/output_folder_fixture.h"
#include "pipeline/output/output_xlsx_read_back.h"
#include "pipeline/run/run_pipeline.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

// The rows hold the awkward CSV cases: a comma inside quotes, doubled quotes, an empty number and
// an empty last field. The CSV export is expected to give back these same bytes, so a change here
// also needs new CSV, JSON and XLSX expectations below.
constexpr char inputCsv[] = "Name,Amount,Day,Note\r\n"
                            "\"Smith, Ann\",12.5,2024-03-05,first\r\n"
                            "Bob,7,2024-12-31,\"say \"\"hi\"\"\"\r\n"
                            "Cleo,,2024-01-01,\r\n";

const QString dayTemplate = u"{::yyyy}-{::MM}-{::dd}"_s;

// A failed open is only an EXPECT, because ASSERT cannot be used in a function that returns a
// value; the caller then compares against empty bytes.
QByteArray runPipelineEndToEndReadFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Lists only the given columns, by id and in their order. "Note" is not among them and reaches the
// files through keepUnmapped.
ExportConfig exportOf(const QString &format, const ColumnList &columns)
{
    ExportConfig out(u"__MAIN_TABLE__"_s, format);
    out.fileName = u"people"_s;
    out.sheetName = u"Data"_s;
    for (const ColumnPtr &column : columns) {
        ExportColumnConfig config;
        config.columnId = column->id;
        out.configs.push_back(config);
    }
    return out;
}

class RunEndToEnd : public testing::Test {
protected:
    static void SetUpTestSuite() { registerFunctions(); }

    void SetUp() override
    {
        auto name = std::make_shared<TableColumn>(u"Name"_s, ColumnType::text, u"name"_s);
        auto amount = std::make_shared<TableColumn>(u"Amount"_s, ColumnType::number, u"amt"_s);
        auto day = std::make_shared<TableColumn>(u"Day"_s, ColumnType::date, u"day"_s);
        day->format = dayTemplate;
        detail.input.columns = { name, amount, day };
        detail.input.keepUnmapped = true; // "Note" travels as a raw cell
        // The order of formats fixes the indexes the test uses: 0 for CSV, 1 for JSON, 2 for XLSX.
        for (const QString &format : { u"csv"_s, u"json"_s, u"xlsx"_s })
            detail.exports.push_back(exportOf(format, detail.input.columns));
    }

    // Loads the file, maps each input column to the file column of its position, builds the
    // rows and runs, as the run dialog does; then saves every file.
    void run()
    {
        const QString path = bases.root() + u"/people.csv"_s;
        QFile file(path);
        // A failure here leaves run() but not the test; the test's own check of the file count
        // then stops it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(inputCsv);
        // Closing flushes the buffered bytes before the loader reads the file by its path.
        file.close();

        CsvProcessorService loader(ByteStream::fromFile(path));
        runTask(loader.load());
        loader.preprocess(LoadTableConfig {});
        RuntimeConfig config;
        // Positions 0 to 2 are mapped to Name, Amount and Day; position 3, "Note", gets no entry
        // and so stays unmapped.
        for (size_t i = 0; i < detail.input.columns.size(); ++i)
            config.mapColumnConfig.set(
                detail.input.columns[i]->id, MapColumnConfig { true, int64_t(i), InvalidOp::stop });
        std::vector<TableRow> rows = loader.build(detail, config);

        ColumnMap columnMap;
        for (size_t i = 0; i < detail.input.columns.size(); ++i)
            columnMap.set(
                detail.input.columns[i]->id, ColumnEntry { int64_t(i), detail.input.columns[i] });
        // Nothing here sets config.extraHeaders directly, so the context is made only after
        // build() has been given the config.
        RuntimeContext ctx(columnMap, nullptr, config.extraHeaders, {});
        ctx.rows = std::move(rows);
        std::vector<StageReporter> reporters;
        RecordingPageContext page;
        // The callback only collects the savers, in the order they are handed over. Their
        // process() calls follow once the run has ended, and written() relies on them.
        runTask(runPipeline(page, ctx, detail, reporters,
            { .onFile = [this](const QString &name, FileSaverPtr saver) {
                files.emplace_back(name, std::move(saver));
            } }));
        for (const auto &[name, saver] : files)
            runTask(saver->process());
    }

    // Takes an index into files, valid only after run(). A saver without a file yields empty bytes
    // instead of a dereferenced empty xfile.
    QByteArray written(size_t file)
    {
        const FileSaver &saver = *files.at(file).second;
        EXPECT_TRUE(saver.processed());
        EXPECT_TRUE(saver.xfile);
        if (!saver.xfile)
            return {};
        EXPECT_EQ(QFileInfo(*saver.xfile).absolutePath(),
            QFileInfo(bases.tempOutput()).absoluteFilePath());
        EXPECT_EQ(QFileInfo(*saver.xfile).fileName(), files.at(file).first);
        return runPipelineEndToEndReadFile(*saver.xfile);
    }

    // Declared first, so it is destroyed last, after the savers held in files.
    test::ScopedOutputBases bases;
    PipelineDetail detail;
    std::vector<std::pair<QString, FileSaverPtr>> files;
};

TEST_F(RunEndToEnd, CsvJsonAndXlsxFilesFromACsvFile)
{
    run();
    // Guards the indexing below, also when run() returned early.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].first, u"people.csv"_s);
    EXPECT_EQ(files[1].first, u"people.json"_s);
    EXPECT_EQ(files[2].first, u"people.xlsx"_s);

    const QByteArray csvRows = "Name,Amount,Day,Note\r\n"
                               "\"Smith, Ann\",12.5,2024-03-05,first\r\n"
                               "Bob,7,2024-12-31,\"say \"\"hi\"\"\"\r\n"
                               "Cleo,,2024-01-01,";
    EXPECT_EQ(files[0].second->content(), csvRows); // the content has no final line end
    EXPECT_EQ(written(0), csvRows + "\r\n");

    // Here the number 7 is written as 7.0, unlike in the CSV, and both the empty amount and the
    // empty note become null.
    const QByteArray json
        = R"([{"Name":"Smith, Ann","Amount":12.5,"Day":"2024-03-05","Note":"first"},)"
          R"({"Name":"Bob","Amount":7.0,"Day":"2024-12-31","Note":"say \"hi\""},)"
          R"({"Name":"Cleo","Amount":null,"Day":"2024-01-01","Note":null}])";
    EXPECT_EQ(written(1), json);

    const test::ReadBackWorkbook book = test::readBackWorkbook(written(2));
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].name, "Data");
    const auto &rows = book.sheets[0].rows;
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_EQ(rows[0].size(), 4u);
    // Computed from the template, so the cells are checked against the converter's own result.
    const std::string dateCode = toEcmaFmtCode(dayTemplate, QString()).toStdString();
    // Each entry gives a zero-based row and column, the text and, where it matters, the cell type
    // and number format. Dates are day counts: 2024-01-01 is 45292, and 2024-03-05 lies 31 + 29 +
    // 4 = 64 days later, at 45356. Cleo's empty amount at row 3, column 1 is not listed.
    test::expectCells(book.sheets[0],
        { { 0, 0, "Name" }, { 0, 1, "Amount" }, { 0, 2, "Day" }, { 0, 3, "Note" },
            { 1, 0, "Smith, Ann" }, { 1, 1, "12.5", "n", "General" },
            { 1, 2, "45356", "n", dateCode }, // 2024-03-05 as a serial date
            { 1, 3, "first" }, { 2, 0, "Bob" }, { 2, 1, "7", "n" },
            { 2, 2, "45657", "n", dateCode }, { 2, 3, "say \"hi\"" }, { 3, 0, "Cleo" },
            { 3, 2, "45292", "n", dateCode } });
    EXPECT_EQ(rows[3].size(), 3u); // the empty note is no cell
}

} // namespace
