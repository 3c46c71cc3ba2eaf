/*
 * Drives runPipeline over a small in-memory table with the real output writers, and checks which
 * stages run, what each export saw, when files are handed over and what a stop or a failure leaves
 * behind. PipelineRun holds all that one run needs: a test adds stages and exports to it, calls
 * run, then reads the log, the files and the done counts. Stages and the file callback append to
 * the same log, so its order is the order of events in the run. Later suites compare the run with
 * the pipeline's validity check, and check how input variables given as text become typed values.
 */
#include "formula/functions/function_table.h"
#include "formula/parse_exception.h"
#include "pipeline/contracts/run_error.h"
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/stage_test_config.h"
#include "pipeline/output/output_error.h"
#include "pipeline/output/output_folder_fixture.h"
#include "pipeline/output/output_xlsx_read_back.h"
#include "pipeline/run/run_pipeline.h"
#include "pipeline/stages/group_config.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <limits>

using namespace plenwick;
using namespace plenwick::testing_stage;
using namespace Qt::StringLiterals;

namespace {

// Columns are exported in the order of columnIds, and each gets nothing but its id. The defaults
// give a CSV of column a; tests pass a sheet name for workbooks. The file name carries no
// extension: "main" is handed over as "main.csv".
ExportConfig output(const QString &table, const QString &fileName,
    const QStringList &columnIds = { u"a"_s }, const QString &format = u"csv"_s,
    const QString &sheetName = {})
{
    ExportConfig config(table, format);
    config.fileName = fileName;
    config.sheetName = sheetName;
    for (const QString &id : columnIds) {
        ExportColumnConfig column;
        column.columnId = id;
        config.configs.push_back(column);
    }
    return config;
}

// Row i holds the text of i, so loadedTable(4) gives "0" to "3" and a row found in an output can
// be traced back to the row it was loaded as.
RuntimeContext loadedTable(int rows)
{
    ColumnMap map;
    map.set(u"a"_s, { 0, textColumn(u"a"_s) });
    RuntimeContext ctx(map, nullptr, {}, {});
    for (int i = 0; i < rows; ++i)
        ctx.rows.push_back(TableRow({ Value(QString::number(i)) }));
    return ctx;
}

// Declares the same single column that loadedTable fills. The two must agree, as the run gets the
// description and the rows separately.
PipelineDetail inputOfA()
{
    PipelineDetail detail;
    detail.input.columns = { textColumn(u"a"_s) };
    return detail;
}

// A CSV file's header line and its number of data rows: the table its export saw.
QString csvSummary(const FileSaver &saver)
{
    // Counts on CRLF between lines and none after the last: "a\r\n0\r\n1" splits into three parts,
    // so rows=2. A line break inside a quoted cell would be counted as a row, so the test data
    // must hold none.
    const QStringList lines = QString::fromUtf8(saver.content()).split(u"\r\n"_s);
    return lines.first() + u" rows="_s + QString::number(lines.size() - 1);
}

// A run through the real output writers. Each file handed over joins the stages' log, so a
// test sees where it falls between the stages.
struct PipelineRun {
    test::ScopedOutputBases bases; // savers never touch the real temporary folder
    // Shared with the stage configs, which append "<label>:execute" to it, and with the file
    // callback in run.
    CallLog log = std::make_shared<QStringList>();
    PipelineDetail detail = inputOfA();
    // Four rows, hence "rows=4" wherever an export sees the table uncut.
    RuntimeContext ctx = loadedTable(4);
    std::vector<std::pair<QString, FileSaverPtr>> files;
    // One for each stage, at the same index; addStage keeps the two lists in step.
    std::vector<StageReporter> reporters;
    // Takes the count passed to onStageDone, which starts at 1: { 1, 2 } means that two stages
    // completed.
    std::vector<int> stagesDone;
    RecordingPageContext page;

    // Returns the config so that a test can still set keepRows, failWith or onExecuted on a stage
    // already in the pipeline. saveAs names the table the stage is saved under; with a side table,
    // applyMain false keeps the stage's changes out of the main table, while leaving it unset lets
    // them through.
    std::shared_ptr<TestStageConfig> addStage(const QString &label, QString addColumn = {},
        std::optional<QString> saveAs = std::nullopt, std::optional<bool> applyMain = std::nullopt)
    {
        // An added column is filled with the label followed by the row number: stage "s1" writes
        // "s10" into row 0 and "s13" into row 3, so a cell tells which stage and row it came from.
        auto config = testConfig(label, log, std::move(addColumn));
        detail.stages.push_back(testStage(config, std::move(saveAs), applyMain));
        reporters.emplace_back();
        return config;
    }

    // Runs the first stageCount stages, then the exports unless testMode is set. Exceptions pass
    // through to the test, and the log and files keep what was collected before them.
    void run(bool testMode, int stageCount)
    {
        const OnFile onFile = [this](const QString &name, FileSaverPtr saver) {
            // The saver is read before the move below takes it away. Only a CSV gets a summary,
            // since the summary is built from text lines; a JSON file or a workbook is logged by
            // name alone.
            log->append(u"file:"_s + name
                + (saver->extension() == u"csv" ? u" "_s + csvSummary(*saver) : QString()));
            files.emplace_back(name, std::move(saver));
        };
        runTask(runPipeline(page, ctx, detail, reporters,
            { .onStageDone = [this](int done) { stagesDone.push_back(done); },
                .onFile = onFile,
                .testMode = testMode,
                .stageCount = stageCount }));
    }

    // In hand-over order, extension included.
    QStringList fileNames() const
    {
        QStringList names;
        for (const auto &[name, saver] : files)
            names << name;
        return names;
    }

    // The checked access turns a file that was not handed over into an exception instead of a read
    // past the end.
    QString text(size_t file) const { return QString::fromUtf8(files.at(file).second->content()); }

    // Savers write only when processed, so an unsaved run leaves no folder behind.
    bool wroteAnything() const { return QFileInfo::exists(bases.tempOutput()); }
};

// The four exports cover a CSV, a workbook, a JSON file and the main table, so test mode is
// checked against each way a file could come out. Stage s3 is in the pipeline but beyond the count
// of 2.
TEST(RunPipeline, TestModeRunsTheChosenStagesAndWritesNothing)
{
    PipelineRun run;
    run.addStage(u"s1"_s, u"b"_s, u"t1"_s, false);
    run.addStage(u"s2"_s, u"c"_s, u"t2"_s, false);
    run.addStage(u"s3"_s);
    run.detail.exports = { output(u"t1"_s, u"one"_s),
        output(u"t1"_s, u"book"_s, { u"a"_s }, u"xlsx"_s, u"T1"_s),
        output(u"t2"_s, u"two"_s, { u"a"_s }, u"json"_s), output(u"__MAIN_TABLE__"_s, u"main"_s) };
    run.run(true, 2);
    EXPECT_EQ(*run.log, (QStringList { u"s1:execute"_s, u"s2:execute"_s }));
    EXPECT_TRUE(run.files.empty());
    EXPECT_FALSE(run.wroteAnything());
    EXPECT_EQ(run.stagesDone, (std::vector<int> { 1, 2 }));
    // Stage 1 was restored, stage 2 (the tested one) was not: its side table is left.
    EXPECT_EQ(run.ctx.columnIds(), (QStringList { u"a"_s, u"c"_s }));
    // A reporter is at 0 before its stage and at 1 once the stage has finished, so s3 was not
    // begun.
    EXPECT_EQ(run.reporters[1].progress, 1);
    EXPECT_EQ(run.reporters[2].progress, 0);
}

// Stage s1 would add column b, but a count of 0 skips it and the export sees the rows as loaded.
// With keepUnmapped set, the raw cells follow the mapped ones: row 0 becomes "0,r".
TEST(RunPipeline, StageCountZeroWritesTheMainTableFromTheLoadedRows)
{
    PipelineRun run;
    run.addStage(u"s1"_s, u"b"_s);
    run.detail.input.keepUnmapped = true;
    // One extra header needs one raw cell in each row, which the loop below adds; otherwise header
    // and rows would differ in width.
    run.ctx.extraHeaders = { u"raw"_s };
    for (TableRow &row : run.ctx.rows)
        row.rawCells.push_back(RawCell::fromValue(Value(u"r"_s)));
    run.detail.exports = { output(u"__MAIN_TABLE__"_s, u"main"_s) };
    run.run(false, 0);
    EXPECT_EQ(*run.log, QStringList { u"file:main.csv a,raw rows=4"_s });
    EXPECT_EQ(run.text(0), u"a,raw\r\n0,r\r\n1,r\r\n2,r\r\n3,r"_s);
    EXPECT_TRUE(run.stagesDone.empty());
    EXPECT_FALSE(run.wroteAnything());
}

// Stage s2 forks: its column c and its cut to two rows belong to the table "side" alone. The side
// files must be written while that table is still in place, because the main table then gets its
// earlier rows and columns back for s3.
TEST(RunPipeline, SideTableExportsComeRightAfterTheirStageBeforeTheRestore)
{
    PipelineRun run;
    run.addStage(u"s1"_s, u"b"_s);
    // The cut makes a missed restore visible twice: main.csv would have 2 rows instead of 4, and
    // column c would stay.
    run.addStage(u"s2"_s, u"c"_s, u"side"_s, false)->keepRows = 2;
    run.addStage(u"s3"_s, u"d"_s);
    const QStringList sideColumns { u"a"_s, u"b"_s, u"c"_s };
    // The main export stands first in the list but is written last: the stages decide the order,
    // not the list. The two side exports keep their order between themselves.
    run.detail.exports = { output(u"__MAIN_TABLE__"_s, u"main"_s, { u"a"_s, u"b"_s, u"d"_s }),
        output(u"side"_s, u"s-a"_s, sideColumns),
        output(u"side"_s, u"s-b"_s, sideColumns, u"json"_s) };
    run.run(false, 3);
    EXPECT_EQ(*run.log,
        (QStringList { u"s1:execute"_s, u"s2:execute"_s, u"file:s-a.csv a,b,c rows=2"_s,
            u"file:s-b.json"_s, u"s3:execute"_s, u"file:main.csv a,b,d rows=4"_s }));
    EXPECT_EQ(run.stagesDone, (std::vector<int> { 1, 2, 3 }));
    // The side files hold stage 2's table, captured before the restore gave back all rows.
    EXPECT_EQ(run.text(0), u"a,b,c\r\n0,s10,s20\r\n1,s11,s21"_s);
    EXPECT_EQ(run.text(1), uR"([{"a":"0","b":"s10","c":"s20"},{"a":"1","b":"s11","c":"s21"}])"_s);
    // Column b came before the fork and d after the restore, so both stay; c went with the side
    // table.
    EXPECT_EQ(run.ctx.columnIds(), (QStringList { u"a"_s, u"b"_s, u"d"_s }));
    EXPECT_EQ(run.ctx.rows.size(), 4u);
}

// One unknown table for each format, so each writer has to be passed over. The main export at the
// end shows that the run went on to write what it could.
TEST(RunPipeline, AnExportOfAnUnknownTableIsNeverWritten)
{
    PipelineRun run;
    run.addStage(u"s1"_s, u"b"_s, u"side"_s, false);
    // Its column does not exist either: writing it would fail the run.
    const QStringList missing { u"missing"_s };
    run.detail.exports = { output(u"nowhere"_s, u"never"_s, missing),
        output(u"nowhere"_s, u"never"_s, missing, u"xlsx"_s, u"S"_s),
        output(u""_s, u"blank"_s, missing, u"json"_s), output(u"__MAIN_TABLE__"_s, u"main"_s) };
    run.run(false, 1);
    EXPECT_EQ(run.fileNames(), QStringList { u"main.csv"_s });
}

// Neither stage forks. s1 has a side table but leaves applyMain unset, so b reaches the main table
// too; s2 is saved under the main table's own name, so c stays although applyMain is false. Hence
// m.csv has all three columns.
TEST(RunPipeline, ASideTableThatChangesTheMainTableIsWrittenAfterItsStage)
{
    PipelineRun run;
    run.addStage(u"s1"_s, u"b"_s, u"side"_s);
    run.addStage(u"s2"_s, u"c"_s, u"__MAIN_TABLE__"_s, false);
    run.detail.exports = { output(u"side"_s, u"side"_s, { u"a"_s, u"b"_s }),
        output(u"__MAIN_TABLE__"_s, u"m"_s, { u"a"_s, u"b"_s, u"c"_s }) };
    run.run(false, 2);
    EXPECT_EQ(*run.log,
        (QStringList { u"s1:execute"_s, u"file:side.csv a,b rows=4"_s, u"s2:execute"_s,
            u"file:m.csv a,b,c rows=4"_s }));
}

// Exports with the same workbook name share one file, with a sheet for each. A workbook therefore
// can't be handed over until the last export that may add a sheet is written, while a CSV goes out
// at once.
TEST(RunPipeline, WorkbooksAreHandedOverAfterTheLastMainExportInCreationOrder)
{
    PipelineRun run;
    run.addStage(u"s1"_s, u"b"_s, u"side"_s, false);
    run.detail.exports = {
        output(u"__MAIN_TABLE__"_s, u"alpha"_s, { u"a"_s }, u"xlsx"_s, u"A"_s),
        output(u"__MAIN_TABLE__"_s, u"book"_s, { u"a"_s }, u"xlsx"_s, u"Main"_s),
        output(u"side"_s, u"book"_s, { u"a"_s, u"b"_s }, u"xlsx"_s, u"Side"_s),
        output(u"__MAIN_TABLE__"_s, u"main"_s),
    };
    run.run(false, 1);
    // "book" was made by the side export, after stage 1, so it comes before "alpha"; each
    // workbook is handed over once, after every CSV of the main table.
    EXPECT_EQ(*run.log,
        (QStringList { u"s1:execute"_s, u"file:main.csv a rows=4"_s, u"file:book.xlsx"_s,
            u"file:alpha.xlsx"_s }));
    EXPECT_FALSE(run.wroteAnything());

    // Index 0 is main.csv, so the workbooks are at 1 and 2.
    const test::ReadBackWorkbook book = test::readBackWorkbook(run.files.at(1).second->content());
    ASSERT_EQ(
        test::sheetNames(book), (std::vector<std::string> { "Side", "Main" })); // no placeholder
    // Each entry is row, column, text. Row 0 is the header, so row 4 is the fourth data row: "3"
    // in column a and "s13", which is label s1 with row number 3, in column b.
    test::expectCells(
        book.sheets[0], { { 0, 0, "a" }, { 0, 1, "b" }, { 4, 0, "3" }, { 4, 1, "s13" } });
    test::expectCells(book.sheets[1], { { 0, 0, "a" }, { 4, 0, "3" } });
    // One header row and four data rows.
    EXPECT_EQ(book.sheets[0].rows.size(), 5u);
    EXPECT_EQ(book.sheets[1].rows.size(), 5u);
    EXPECT_EQ(book.sheets[1].rows[0].size(), 1u); // the restored main table has no column b

    const test::ReadBackWorkbook alpha = test::readBackWorkbook(run.files.at(2).second->content());
    EXPECT_EQ(test::sheetNames(alpha), std::vector<std::string> { "A" });
}

// What was handed over before the failure stays with the receiver, but a workbook is held back to
// the end and so is lost, even though its only sheet came from stage 1. The exception leaves
// runPipeline.
TEST(RunPipeline, AStageFailureStopsTheRun)
{
    PipelineRun run;
    run.addStage(u"s1"_s, u"b"_s, u"side"_s, false);
    // The stage logs its execution before it throws, which is why "s2:execute" is in the log while
    // stagesDone ends at 1.
    run.addStage(u"s2"_s)->failWith = u"broken"_s;
    run.addStage(u"s3"_s);
    run.detail.exports = { output(u"side"_s, u"side"_s),
        output(u"side"_s, u"book"_s, { u"a"_s }, u"xlsx"_s, u"S"_s),
        output(u"__MAIN_TABLE__"_s, u"m"_s) };
    EXPECT_THROW(run.run(false, 3), std::runtime_error);
    EXPECT_EQ(
        *run.log, (QStringList { u"s1:execute"_s, u"file:side.csv a rows=4"_s, u"s2:execute"_s }));
    EXPECT_EQ(run.fileNames(), QStringList { u"side.csv"_s }); // and no workbook
    EXPECT_EQ(run.stagesDone, std::vector<int> { 1 });
}

// The stop is requested once s1 has done its work but before the run counts it as done. The run
// looks for a stop between these two points, so the stage is neither reported nor exported.
TEST(RunPipeline, AStopDuringAStageEndsTheRunQuietlyBeforeItsSideTableIsWritten)
{
    PipelineRun run;
    // The hook gets a const context, so it reaches the run's own one through the captured
    // reference to request the stop.
    run.addStage(u"s1"_s, u"b"_s, u"side"_s, false)->onExecuted
        = [&run](const RuntimeContext &) { run.ctx.requestStop(); };
    run.addStage(u"s2"_s);
    run.detail.exports = { output(u"side"_s, u"side"_s),
        output(u"side"_s, u"book"_s, { u"a"_s }, u"xlsx"_s, u"S"_s),
        output(u"__MAIN_TABLE__"_s, u"m"_s) };
    EXPECT_NO_THROW(run.run(false, 2));
    EXPECT_EQ(*run.log, QStringList { u"s1:execute"_s });
    EXPECT_TRUE(run.files.empty());
    EXPECT_TRUE(run.stagesDone.empty());
    EXPECT_FALSE(run.wroteAnything());
}

// The files and counts match those of a failed stage, but here the exception is taken as a stop
// and does not reach the caller.
TEST(RunPipeline, AStageStoppedInItsLoopEndsTheRunQuietlyKeepingWhatWasHandedOver)
{
    PipelineRun run;
    run.addStage(u"s1"_s, u"b"_s, u"side"_s, false);
    // No stop is requested on the context: RunStopped alone must be enough to end the run.
    run.addStage(u"s2"_s)->onExecuted = [](const RuntimeContext &) { throw RunStopped {}; };
    run.addStage(u"s3"_s);
    run.detail.exports = { output(u"side"_s, u"side"_s),
        output(u"side"_s, u"book"_s, { u"a"_s }, u"xlsx"_s, u"S"_s),
        output(u"__MAIN_TABLE__"_s, u"m"_s) };
    EXPECT_NO_THROW(run.run(false, 3));
    EXPECT_EQ(
        *run.log, (QStringList { u"s1:execute"_s, u"file:side.csv a rows=4"_s, u"s2:execute"_s }));
    EXPECT_EQ(run.fileNames(), QStringList { u"side.csv"_s }); // and no workbook
    EXPECT_EQ(run.stagesDone, std::vector<int> { 1 });
}

// The stop comes from inside the file callback, after "one" has arrived. Neither "two" nor the
// workbook, which is handed over last, may follow. There are no stages, so the exports start from
// the loaded rows.
TEST(RunPipeline, AStopWhileTheExportsAreWrittenWritesNoMoreAndHandsOverNoWorkbook)
{
    PipelineRun run;
    run.detail.exports = { output(u"__MAIN_TABLE__"_s, u"one"_s),
        output(u"__MAIN_TABLE__"_s, u"book"_s, { u"a"_s }, u"xlsx"_s, u"M"_s),
        output(u"__MAIN_TABLE__"_s, u"two"_s) };
    // Calls runPipeline directly, because PipelineRun::run has its own callback that can't request
    // a stop.
    const OnFile onFile = [&run](const QString &name, FileSaverPtr saver) {
        run.files.emplace_back(name, std::move(saver));
        run.ctx.requestStop();
    };
    EXPECT_NO_THROW(
        runTask(runPipeline(run.page, run.ctx, run.detail, run.reporters, { .onFile = onFile })));
    EXPECT_EQ(run.fileNames(), QStringList { u"one.csv"_s });
}

// A count of 5 with one stage is cut to 1. In test mode the last stage run is left unrestored, so
// column b is still there although applyMain is false.
TEST(RunPipeline, MoreStagesAskedForThanThereAreRunsThemAll)
{
    PipelineRun run;
    run.addStage(u"s1"_s, u"b"_s, u"side"_s, false);
    run.reporters.clear(); // a stage without a reporter still runs
    run.run(true, 5);
    EXPECT_EQ(*run.log, QStringList { u"s1:execute"_s });
    EXPECT_EQ(run.ctx.columnIds(), (QStringList { u"a"_s, u"b"_s })); // the tested stage's table
}

// A stage that passes one of the run's limits is named in the run's error, after the stage
// before it ran; any other failure's text stays as the stage gave it.
struct LimitNameCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
    // must differ between cases.
    const char *label;
    QString stageName;
    // Rows to add to each group, as given to the group config's expand mode.
    int64_t expandCount;
    QString error; // the whole text, or its start when it ends in "..."
};

class StageLimitNames : public testing::TestWithParam<LimitNameCase> {};

// The second stage groups by column a, whose four values all differ. That makes four groups, the
// number the error text reports. s1 runs first so that the failing stage is number 2.
TEST_P(StageLimitNames, InTheRunsError)
{
    const LimitNameCase &c = GetParam();
    PipelineRun run;
    run.addStage(u"s1"_s);
    PipelineStage expand;
    expand.name = c.stageName;
    expand.type = StageType::group;
    expand.config = std::make_shared<GroupConfig>(
        QStringList { u"a"_s }, 0, c.expandCount, GroupMode::expand);
    run.detail.stages.push_back(expand);
    run.reporters.emplace_back();
    // Only RunError is caught; an exception of another type fails the test by itself.
    try {
        run.run(false, 2);
        ADD_FAILURE() << "the run completed";
    } catch (const RunError &error) {
        // chopped(3) takes off the three dots, and the rest must be the start of the message. This
        // leaves the limit's own value out of the test.
        if (c.error.endsWith(u"..."))
            EXPECT_TRUE(error.message().startsWith(c.error.chopped(3))) << error.what();
        else
            EXPECT_EQ(error.message(), c.error);
    }
    // Holds for the negative count too: it is found when the stage runs, not before the run
    // starts.
    EXPECT_EQ(run.stagesDone, std::vector<int> { 1 });
}

// The first two counts ask for 4 x 10^15 new rows and pass a limit. A name of 50 letters is cut to
// 40 and gets a single ellipsis character. A count of -5 is an ordinary error, not a limit, so its
// text has no "Stage 2" in front.
INSTANTIATE_TEST_SUITE_P(RunPipeline, StageLimitNames,
    testing::Values(LimitNameCase { "named", u"Expand rows"_s, 1'000'000'000'000'000,
                        u"Stage 2 \"Expand rows\": expanding 4 groups by 1000000000000000 rows "
                        u"each would add more than ..."_s },
        LimitNameCase { "longNameCut", QString(50, u'n'), 1'000'000'000'000'000,
            u"Stage 2 \""_s + QString(40, u'n') + QChar(0x2026) + u"\": expanding..."_s },
        LimitNameCase { "notALimit", u"Expand rows"_s, -5,
            u"the number of rows added per group must not be negative"_s }),
    [](const auto &info) { return std::string(info.param.label); });

// The forking rule: the run and the validity chain agree on whether the main table sees the
// stage's new column. An output of the main table that exports it is valid exactly when the
// run can write it.
struct ForkCase {
    const char *name;
    std::optional<QString> saveAs;
    std::optional<bool> applyMain;
    // Whether the main table has column b after the stage, and so whether the export can be
    // written.
    bool mainHasColumn;
    // The pipeline's validity when it differs: a stage saved as "__MAIN_TABLE__" never
    // forks, and its name is refused.
    std::optional<bool> valid = std::nullopt;
};

class ForkingRule : public testing::TestWithParam<ForkCase> {};

// Validity is checked first, on a pipeline that has not run. The context lists the main table with
// its input columns only, so the check has to work out from the stage whether b is added.
TEST_P(ForkingRule, RunAndValidityAgree)
{
    const ForkCase &c = GetParam();
    PipelineRun run;
    run.addStage(u"s1"_s, u"b"_s, c.saveAs, c.applyMain);
    run.detail.exports = { output(u"__MAIN_TABLE__"_s, u"main"_s, { u"a"_s, u"b"_s }) };

    StageContext listCtx(run.detail.input.columns, false, nullptr, {});
    listCtx.tables.push_back(ExportTable { mainTableName, run.detail.input.columns });
    // Validity is expected to equal mainHasColumn unless the case gives its own value, as
    // savedAsMain does: that run succeeds while the pipeline counts as invalid.
    EXPECT_EQ(run.detail.valid(listCtx), c.valid.value_or(c.mainHasColumn));

    if (c.mainHasColumn) {
        run.run(false, 1);
        EXPECT_EQ(run.log->last(), u"file:main.csv a,b rows=4"_s);
    } else {
        // An export column that the table lacks fails the run; the file is not written with the
        // column left out.
        EXPECT_THROW(run.run(false, 1), OutputError);
    }
}

// Only the first case forks: it takes both a side table and applyMain set to false. Without a side
// table there is nothing to split off, and an unset applyMain counts as true.
INSTANTIATE_TEST_SUITE_P(RunPipeline, ForkingRule,
    testing::Values(ForkCase { "sideTable", u"side"_s, false, false },
        ForkCase { "noSaveAs", std::nullopt, false, true },
        ForkCase { "savedAsMain", u"__MAIN_TABLE__"_s, false, true, false },
        ForkCase { "sideTableApplyMainNone", u"side"_s, std::nullopt, true }),
    [](const auto &info) { return std::string(info.param.name); });

// --- Typed variables.

class RunVariables : public testing::Test {
protected:
    // Date variables hold formulas, so functions such as TODAY() must be known before the run. It
    // is called once for each suite built on this fixture, so more than once in a process, and
    // registerFunctions has to bear the repeat.
    static void SetUpTestSuite() { registerFunctions(); }
};

// A variable is described by the same class as a table column, and its type decides how its text
// is converted.
ColumnPtr variable(const QString &id, ColumnType type)
{
    return std::make_shared<TableColumn>(id, type, id);
}

// The text is what the context holds before the run; expected is the value that must have replaced
// it afterwards.
struct VariableCase {
    const char *name;
    ColumnType type;
    QString text;
    Value expected;
};

class TypedVariables : public RunVariables, public testing::WithParamInterface<VariableCase> {};

// A run of no stages and no exports is enough, since variables are typed even when nothing else
// happens.
TEST_P(TypedVariables, ByType)
{
    const VariableCase &c = GetParam();
    PipelineRun run;
    run.detail.input.variables = { variable(u"v"_s, c.type) };
    run.ctx.variables.set(u"v"_s, Value(c.text));
    run.run(false, 0);
    const Value *typed = run.ctx.variables.find(u"v"_s);
    ASSERT_TRUE(typed);
    EXPECT_TRUE(typed->identical(c.expected)) << typed->defaultText().toStdString();
}

// A number may have spaces around it, so " -1e3 " gives -1000, and "-Infinity" is read as a
// number. Text that is no number, such as "abc", gives an empty value and does not fail the run. A
// text variable is kept as it is, spaces included.
INSTANTIATE_TEST_SUITE_P(RunPipeline, TypedVariables,
    testing::Values(VariableCase { "number", ColumnType::number, u"12.5"_s, Value(12.5) },
        VariableCase { "numberSpaces", ColumnType::number, u" -1e3 "_s, Value(-1000.0) },
        VariableCase { "numberInfinity", ColumnType::number, u"-Infinity"_s,
            Value(-std::numeric_limits<double>::infinity()) },
        VariableCase { "notANumber", ColumnType::number, u"abc"_s, Value() },
        VariableCase { "emptyNumber", ColumnType::number, u""_s, Value() },
        VariableCase { "text", ColumnType::text, u"abc"_s, Value(u"abc"_s) },
        VariableCase { "textKeepsSpaces", ColumnType::text, u" 1 "_s, Value(u" 1 "_s) }),
    [](const auto &info) { return std::string(info.param.name); });

// "stray" is not declared and is dropped; "missing" is declared but has no value, so it gets no
// key. Keys ending in "->wt" stay without being declared and become booleans, in whatever letter
// case they were written.
TEST_F(RunVariables, OnlyVariablesAndWithTimeKeysRemain)
{
    PipelineRun run;
    run.detail.input.variables
        = { variable(u"n"_s, ColumnType::number), variable(u"missing"_s, ColumnType::text) };
    run.ctx.variables.set(u"stray"_s, Value(u"x"_s));
    run.ctx.variables.set(u"d->wt"_s, Value(u"TRUE"_s));
    run.ctx.variables.set(u"e->wt"_s, Value(u"false"_s));
    run.ctx.variables.set(u"n"_s, Value(u"3"_s));
    run.run(false, 0);
    QStringList keys;
    for (const auto &[key, value] : run.ctx.variables)
        keys.append(key);
    // "n" was set last but comes first: the declared variables go ahead of the "->wt" keys.
    EXPECT_EQ(keys, (QStringList { u"n"_s, u"d->wt"_s, u"e->wt"_s }));
    EXPECT_TRUE(run.ctx.variables.find(u"d->wt"_s)->identical(Value(true)));
    EXPECT_TRUE(run.ctx.variables.find(u"e->wt"_s)->identical(Value(false)));
    EXPECT_TRUE(run.ctx.variables.find(u"n"_s)->identical(Value(3.0)));
}

// Variables are typed before the first stage, so a bad one fails the run before any stage has had
// an effect.
TEST_F(RunVariables, AWithTimeEntryThatIsNotABooleanFailsInvalid)
{
    PipelineRun run;
    run.ctx.variables.set(u"d->wt"_s, Value(u"yes"_s));
    run.addStage(u"s1"_s);
    try {
        run.run(false, 1);
        FAIL() << "no failure";
    } catch (const RunError &error) {
        EXPECT_EQ(error.message(), u"invalid"_s);
    }
    EXPECT_TRUE(run.log->isEmpty()); // no stage ran
}

// The formula itself is valid and gives 3; it is the type of the result that is refused.
TEST_F(RunVariables, ADateFormulaYieldingANumberFailsParseDatetime)
{
    PipelineRun run;
    run.detail.input.variables = { variable(u"d"_s, ColumnType::date) };
    run.ctx.variables.set(u"d"_s, Value(u"1+2"_s));
    try {
        run.run(false, 0);
        FAIL() << "no failure";
    } catch (const RunError &error) {
        EXPECT_EQ(error.message(), u"parse datetime failed"_s);
    }
}

// Both kinds of result are taken: TODAY() yields a date, and the quoted text is a formula yielding
// a string, which is then read as a date and time.
TEST_F(RunVariables, ADateVariableIsItsFormulasDateTime)
{
    PipelineRun run;
    run.detail.input.variables
        = { variable(u"today"_s, ColumnType::date), variable(u"fixed"_s, ColumnType::date) };
    run.ctx.variables.set(u"today"_s, Value(u"TODAY()"_s));
    run.ctx.variables.set(u"fixed"_s, Value(u"\"2023-05-01T10:20:30\""_s));
    run.run(false, 0);
    const Value *today = run.ctx.variables.find(u"today"_s);
    ASSERT_TRUE(today && today->isDateTime());
    // Only the time is compared, as the date depends on the day the test runs; TODAY() must be at
    // midnight.
    const auto fields = today->dateTime().fields();
    EXPECT_EQ(fields.hour, 0);
    EXPECT_EQ(fields.minute, 0);
    EXPECT_EQ(fields.second, 0);
    const Value *fixed = run.ctx.variables.find(u"fixed"_s);
    ASSERT_TRUE(fixed && fixed->isDateTime());
    EXPECT_EQ(fixed->dateTime().fields().day, 1);
    EXPECT_EQ(fixed->dateTime().fields().hour, 10);
}

// The text goes to the parser whole, and the parser's own exception reaches the caller instead of
// the "parse datetime failed" error.
TEST_F(RunVariables, ADateFormulaThatDoesNotParseFailsWithTheParserError)
{
    PipelineRun run;
    run.detail.input.variables = { variable(u"d"_s, ColumnType::date) };
    run.ctx.variables.set(u"d"_s, Value(u"=1"_s)); // the "=" is not dropped
    EXPECT_THROW(run.run(false, 0), ParseException);
}

} // namespace
