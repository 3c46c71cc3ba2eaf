// The developer tool's run subcommand, run as a program end to end: a pipeline document and
// an input in, the saved files and one JSON object out.
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/runtime_config.h"
#include "pipeline/output/output_xlsx_read_back.h"
#include "pipeline/run/tool_run_files.h"
#include "platform/json_writer.h"
#include "support/thread_sanitizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

// The path is fixed when the tests are built, but the program may not be there; the fixture then
// skips.
const QString tool = QStringLiteral(PLENWICK_BINARY_DIR "/tools/plenwick-dev/plenwick-dev");

// The headers differ from the pipeline's column names in case, so matching by name must ignore it.
// Extra belongs to no pipeline column and is reached only through run settings. The quoted "y, z"
// checks that a comma inside a field survives reading and writing.
constexpr char peopleCsv[] = "NAME,amount,Extra\r\n"
                             "Ann,1.5,x\r\n"
                             "Bob,2,\"y, z\"\r\n";

ExportConfig exportOf(const QString &format, const QString &fileName, const QStringList &ids)
{
    return test::mainTableExport(format, fileName, ids, u"People"_s);
}

// Name (text) and Amount (number), a text variable "v", and three outputs: a CSV, a JSON
// file named by the variable and a workbook.
PipelineDetail people()
{
    // Exports refer to columns by id ("nm", "am"), while the saved headers show their names. The
    // order of the exports is also the order of the file names the tool prints.
    PipelineDetail detail;
    detail.name = u"People"_s;
    detail.input.columns = { std::make_shared<TableColumn>(u"Name"_s, ColumnType::text, u"nm"_s),
        std::make_shared<TableColumn>(u"Amount"_s, ColumnType::number, u"am"_s) };
    detail.input.variables = { std::make_shared<TableColumn>(u"v"_s, ColumnType::text, u"v"_s) };
    detail.exports = { exportOf(u"csv"_s, u"people"_s, { u"nm"_s, u"am"_s }),
        exportOf(u"json"_s, u"=VAR(\"v\")"_s, { u"nm"_s, u"am"_s }),
        exportOf(u"xlsx"_s, u"book"_s, { u"nm"_s, u"am"_s }) };
    return detail;
}

// The object type keeps keys in printed order, which the measuring tests compare. json stays null
// when the program printed nothing.
struct ToolRun {
    int exitCode = -1;
    QByteArray output;
    nlohmann::ordered_json json;
};

struct DevRunCase {
    const char *name;
    QString input; // "people.csv" (written first) or "empty:N"
    QStringList arguments;
    bool withRuntime; // a RUNTIME.json mapping Name to the third file column, Amount to none
    // In printed order; the second entry must be the JSON file, because the test takes its name
    // from there.
    QStringList files;
    QByteArray csv; // people.csv as saved
    QByteArray json; // the JSON file as saved
    size_t sheetRows; // of the workbook's one sheet; a row of empty cells is no row there
};

// Found by GoogleTest through the argument's namespace; failures then show the case's name instead
// of its raw bytes.
void PrintTo(const DevRunCase &c, std::ostream *out)
{
    *out << c.name;
}

// Gives each test its own folder with the input, the pipeline and the run settings, and runs the
// tool there as a child process. The output folder is not created, so the tool has to make it.
class DevRunFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also skips the test body, so the tests below need no check of their own.
        if (test::underThreadSanitizer)
            GTEST_SKIP() << "the tool " << test::noProcessesUnderThreadSanitizer;
        if (!QFileInfo::exists(tool))
            GTEST_SKIP() << "plenwick-dev is not built";
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkdir(u"tmp"_s));
        test::writeToolFile(path(u"people.csv"_s), peopleCsv);
        PipelineDetail detail = people();
        test::writeToolFile(
            path(u"pipeline.json"_s), QByteArray::fromStdString(writeJson(detail.toJson())));

        RuntimeConfig runtime;
        // Column positions count from zero, so 2 is Extra. Name therefore reads "x" and "y, z",
        // and Amount, mapped to nothing, comes out empty in the CSV and null in the JSON.
        runtime.mapColumnConfig.set(u"nm"_s, MapColumnConfig { true, 2, InvalidOp::stop });
        runtime.mapColumnConfig.set(u"am"_s, MapColumnConfig { false, -1, InvalidOp::stop });
        runtime.variables.set(u"v"_s, u"fromRuntime"_s);
        test::writeToolFile(
            path(u"runtime.json"_s), QByteArray::fromStdString(writeJson(runtime.toJson())));
    }

    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }

    // The tool's temporary directory is the test's, so what it leaves there shows.
    ToolRun runTool(const QStringList &arguments) const
    {
        // The environment is copied from the current one and only TMPDIR is replaced, so the tool
        // still finds whatever else it needs there.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TMPDIR"_s, path(u"tmp"_s));
        process.setProcessEnvironment(environment);
        process.start(tool, QStringList { u"run"_s } + arguments);
        // Waits at most 30 seconds. A timeout is recorded as a failure without stopping, since
        // this function has to return a value.
        EXPECT_TRUE(process.waitForFinished(30000));
        ToolRun run;
        run.exitCode = process.exitCode();
        run.output = process.readAllStandardOutput();
        // Parsing empty text would throw, and a usage error prints nothing to standard output. Any
        // other output that is not JSON does throw and fails the test.
        if (!run.output.isEmpty())
            run.json = nlohmann::ordered_json::parse(run.output.toStdString());
        return run;
    }

    // Deleted together with the fixture, along with all the tool wrote into it.
    QTemporaryDir folder;
};

class DevRun : public DevRunFixture, public testing::WithParamInterface<DevRunCase> {};

TEST_P(DevRun, SavesEveryFileAndPrintsThem)
{
    const DevRunCase &c = GetParam();
    // "empty:N" is no file name and goes through as it stands; other inputs become paths in the
    // test's folder.
    QStringList arguments { path(u"pipeline.json"_s),
        c.input.startsWith(u"empty:") ? c.input : path(c.input), path(u"out"_s) };
    if (c.withRuntime)
        arguments << u"--runtime"_s << path(u"runtime.json"_s);
    const ToolRun run = runTool(arguments + c.arguments);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const QString &name : c.files)
        files.push_back(name.toStdString());
    EXPECT_EQ(run.json["files"], files);
    EXPECT_EQ(run.json["stages"], nlohmann::ordered_json::array());
    EXPECT_TRUE(run.json["ms"].is_number());
    // Exactly files, stages and ms: without the measuring flags no further key may appear.
    EXPECT_EQ(run.json.size(), 3u);

    EXPECT_EQ(test::readToolFile(path(u"out/people.csv"_s)), c.csv);
    EXPECT_EQ(test::readToolFile(path(u"out/"_s + c.files[1])), c.json);
    // The workbook is read back and compared by content, while the two text files are compared
    // byte by byte.
    const test::ReadBackWorkbook book
        = test::readBackWorkbook(test::readToolFile(path(u"out/book.xlsx"_s)));
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].name, "People");
    ASSERT_EQ(book.sheets[0].rows.size(), c.sheetRows);
    EXPECT_EQ(book.sheets[0].rows[0].at(0).text, "Name");
    // Nothing is left in the temporary directory.
    EXPECT_TRUE(
        QDir(path(u"tmp"_s)).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// The first case also passes a variable the pipeline does not have, which must do no harm. In the
// third, --var wins over the settings file, so the name is "given" and not "fromRuntime". In the
// last, "v" has no value and the formula yields #ERROR as file name. Its two empty rows still
// appear in the CSV and the JSON, but the sheet has only its header. The closing lambda names each
// test after its case.
INSTANTIATE_TEST_SUITE_P(Tool, DevRun,
    testing::Values(DevRunCase { "columnsMatchedByName", u"people.csv"_s,
                        { u"--var"_s, u"v=tagged"_s, u"--var"_s, u"other=1"_s }, false,
                        { u"people.csv"_s, u"tagged.json"_s, u"book.xlsx"_s },
                        "Name,Amount\r\nAnn,1.5\r\nBob,2\r\n",
                        R"([{"Name":"Ann","Amount":1.5},{"Name":"Bob","Amount":2.0}])", 3 },
        DevRunCase { "runSettingsFromAFile", u"people.csv"_s, {}, true,
            { u"people.csv"_s, u"fromRuntime.json"_s, u"book.xlsx"_s },
            "Name,Amount\r\nx,\r\n\"y, z\",\r\n",
            R"([{"Name":"x","Amount":null},{"Name":"y, z","Amount":null}])", 3 },
        DevRunCase { "aVariableOverridesTheRunSettings", u"people.csv"_s,
            { u"--var"_s, u"v=given"_s }, true,
            { u"people.csv"_s, u"given.json"_s, u"book.xlsx"_s },
            "Name,Amount\r\nx,\r\n\"y, z\",\r\n",
            R"([{"Name":"x","Amount":null},{"Name":"y, z","Amount":null}])", 3 },
        DevRunCase { "emptyTable", u"empty:2"_s, {}, false,
            { u"people.csv"_s, u"#ERROR.json"_s, u"book.xlsx"_s }, "Name,Amount\r\n,\r\n,\r\n",
            R"([{"Name":"","Amount":null},{"Name":"","Amount":null}])", 1 }),
    [](const auto &info) { return std::string(info.param.name); });

struct MeasuringCase {
    const char *name;
    QStringList flags;
    std::vector<std::string> keys; // the printed keys, in order
};

void PrintTo(const MeasuringCase &c, std::ostream *out)
{
    *out << c.name;
}

class DevRunMeasuring : public DevRunFixture, public testing::WithParamInterface<MeasuringCase> {};

// The measurements come on top of the usual output; the files saved stay the same.
TEST_P(DevRunMeasuring, AddsItsKeys)
{
    const MeasuringCase &c = GetParam();
    // Input and variable are those of the first case above, so the saved files can be checked
    // against the same content.
    const ToolRun run = runTool(QStringList { path(u"pipeline.json"_s), path(u"people.csv"_s),
                                    path(u"out"_s), u"--var"_s, u"v=tagged"_s }
        + c.flags);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    // Compares names and order at once. It also guards the blocks below, which run only when their
    // key is present: a missing key already fails here.
    std::vector<std::string> keys;
    for (const auto &item : run.json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, c.keys);
    const nlohmann::ordered_json files = { "people.csv", "tagged.json", "book.xlsx" };
    EXPECT_EQ(run.json["files"], files);
    EXPECT_EQ(test::readToolFile(path(u"out/people.csv"_s)), "Name,Amount\r\nAnn,1.5\r\nBob,2\r\n");

    if (run.json.contains("load")) {
        const nlohmann::ordered_json &load = run.json["load"];
        ASSERT_EQ(load.size(), 3u);
        for (const char *phase : { "read", "preprocess", "build" })
            EXPECT_TRUE(load[phase].is_number()) << phase;
        EXPECT_TRUE(run.json["mainExportsMs"].is_number());
        // One entry for each saved file, in the order of files. The sizes are asserted first
        // because the loop indexes both arrays.
        const nlohmann::ordered_json &saves = run.json["save"];
        ASSERT_EQ(saves.size(), files.size());
        for (size_t i = 0; i < saves.size(); ++i) {
            EXPECT_EQ(saves[i].size(), 2u);
            EXPECT_EQ(saves[i]["file"], files[i]);
            EXPECT_TRUE(saves[i]["ms"].is_number());
        }
        EXPECT_TRUE(run.json["peakRssKb"].is_number_integer());
        EXPECT_GT(run.json["peakRssKb"].get<int64_t>(), 0);
    }
    if (run.json.contains("largestGapMs")) {
        EXPECT_TRUE(run.json["largestGapMs"].is_number());
        EXPECT_GE(run.json["largestGapMs"].get<double>(), 0.0);
        EXPECT_TRUE(run.json["ticks"].is_number_integer());
        // Zero is accepted, as a short run may end before the first tick.
        EXPECT_GE(run.json["ticks"].get<int64_t>(), 0);
    }
}

// The last case passes --probe first and still expects the timings keys first, so the printed
// order does not depend on the order of the flags.
INSTANTIATE_TEST_SUITE_P(Tool, DevRunMeasuring,
    testing::Values(MeasuringCase { "timings", { u"--timings"_s },
                        { "files", "stages", "ms", "load", "mainExportsMs", "save", "peakRssKb" } },
        MeasuringCase {
            "probe", { u"--probe"_s }, { "files", "stages", "ms", "largestGapMs", "ticks" } },
        MeasuringCase { "both", { u"--probe"_s, u"--timings"_s },
            { "files", "stages", "ms", "load", "mainExportsMs", "save", "peakRssKb", "largestGapMs",
                "ticks" } }),
    [](const auto &info) { return std::string(info.param.name); });

// Exit code 1 stands for a run that failed and reports it as JSON, 2 for a command line the tool
// could not use.
struct DevRunFailureCase {
    const char *name;
    QStringList arguments; // "@name" stands for a file in the test's folder
    int exitCode;
    const char *error; // the printed error; none when only its presence is checked
};

class DevRunFailure : public DevRunFixture,
                      public testing::WithParamInterface<DevRunFailureCase> {};

TEST_P(DevRunFailure, ReportsTheFailure)
{
    const DevRunFailureCase &c = GetParam();
    // A well-formed pipeline with no columns whose only export asks for the column "zz". It is
    // written for each case, though only the first one uses it.
    test::writeToolFile(path(u"missing-column.json"_s),
        R"({"name":"M","description":"","input":{"columns":[],"variables":[]},)"
        R"("stages":[],"exports":[{"table":"__MAIN_TABLE__","format":"csv",)"
        R"("fileName":"f","sheetName":"","configs":[{"columnId":"zz","exported":true}]}]})");
    QStringList arguments;
    // The mark is cut off and the rest becomes a path, so "@out" is the test's out folder while
    // "empty:1" and "--var" stay as they are.
    for (const QString &argument : c.arguments)
        arguments << (argument.startsWith(u'@') ? path(argument.mid(1)) : argument);
    const ToolRun run = runTool(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    if (c.exitCode == 2) { // a usage error goes to stderr alone
        EXPECT_TRUE(run.output.isEmpty());
    } else {
        // A failed run prints an object with the single key "error", without the files or stages
        // of a successful one.
        ASSERT_EQ(run.json.size(), 1u) << run.output.toStdString();
        EXPECT_TRUE(run.json["error"].is_string());
        if (c.error) {
            EXPECT_EQ(run.json["error"], c.error);
        }
    }
    // No failure may leave an output folder, not even the missing column, which shows only once
    // the pipeline has been read.
    EXPECT_FALSE(QFileInfo::exists(path(u"out"_s)));
}

// The second case passes the CSV as the pipeline; its message is not fixed, only that there is
// one. The last three are usage errors: a missing output folder, a row count that is no number,
// and a variable with nothing before the equals sign.
INSTANTIATE_TEST_SUITE_P(Tool, DevRunFailure,
    testing::Values(
        DevRunFailureCase { "exportOfAMissingColumn",
            { u"@missing-column.json"_s, u"empty:1"_s, u"@out"_s }, 1, "Column not found: zz" },
        DevRunFailureCase { "pipelineThatIsNotAPipeline",
            { u"@people.csv"_s, u"@people.csv"_s, u"@out"_s }, 1, nullptr },
        DevRunFailureCase {
            "tooFewArguments", { u"@pipeline.json"_s, u"@people.csv"_s }, 2, nullptr },
        DevRunFailureCase {
            "badRowCount", { u"@pipeline.json"_s, u"empty:x"_s, u"@out"_s }, 2, nullptr },
        DevRunFailureCase { "varWithoutId",
            { u"@pipeline.json"_s, u"empty:1"_s, u"@out"_s, u"--var"_s, u"=x"_s }, 2, nullptr }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
