// Inputs made to exhaust a run, each through the developer tool's run subcommand as a program
// of its own: a file, a pipeline document or a server that asks for far more than it holds.
// Each case ends in its stated outcome (the run completes, or fails with a short text) with
// the tool's peak memory under a stated bound. The run limits are lowered through
// PLENWICK_RUN_LIMITS so that small inputs reach them.
#include "pipeline/io/xlsx_test_package.h"
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/run/tool_run_files.h"
#include "pipeline/stages/add_column_config.h"
#include "pipeline/stages/group_config.h"
#include "platform/json_writer.h"
#include "support/encoded_reply_server.h"
#include "support/filler_server.h"
#include "support/thread_sanitizer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace hostile {
namespace {

const QString tool = QStringLiteral(PLENWICK_BINARY_DIR "/tools/plenwick-dev/plenwick-dev");

using Json = nlohmann::ordered_json;

ExportConfig exportOf(const QString &format, const QString &fileName, const QStringList &ids)
{
    return test::mainTableExport(format, fileName, ids, u"Data"_s);
}

ColumnPtr textColumn(const QString &name, const QString &id)
{
    return std::make_shared<TableColumn>(name, ColumnType::text, id);
}

// Where a case writes its input and its pipeline, and where the tool saves its files.
class CaseFolder {
public:
    explicit CaseFolder(const QTemporaryDir &dir) : m_dir(dir.path()) {}
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString output(const QString &name) const { return m_dir.filePath(u"out/"_s + name); }
    QStringList outputFiles() const
    {
        return QDir(m_dir.filePath(u"out"_s)).entryList(QDir::Files, QDir::Name);
    }

private:
    QDir m_dir;
};

struct ToolOutcome {
    int exitCode = -1;
    bool finished = false;
    qint64 elapsedMs = 0;
    Json json;
    QByteArray printed;
};

struct HostileCase {
    const char *name;
    // Writes the input (and whatever else the case needs) into the folder; returns the
    // tool's INPUT argument: a file name in the folder, or "empty:N".
    std::function<QString(const CaseFolder &)> input;
    std::function<PipelineDetail()> pipeline;
    QString limits; // PLENWICK_RUN_LIMITS for the tool
    // Empty: the run completes; otherwise a text its error holds.
    QString error;
    int64_t peakMiB; // the tool's peak resident memory stays below this
    // Further checks of the outcome (the files saved, the time taken).
    std::function<void(const CaseFolder &, const ToolOutcome &)> check = {};
};

void PrintTo(const HostileCase &c, std::ostream *out)
{
    *out << c.name;
}

ToolOutcome runTool(const CaseFolder &folder, const QString &input, const QString &limits)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PLENWICK_RUN_LIMITS"_s, limits);
    environment.insert(u"TMPDIR"_s, folder.path(u"tmp"_s));
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    const QString inputArgument = input.startsWith(u"empty:") ? input : folder.path(input);
    process.start(tool,
        { u"run"_s, folder.path(u"pipeline.json"_s), inputArgument, folder.path(u"out"_s),
            u"--timings"_s });
    ToolOutcome outcome;
    outcome.finished = process.waitForFinished(120'000);
    if (!outcome.finished)
        process.kill();
    outcome.elapsedMs = timer.elapsed();
    outcome.exitCode = process.exitCode();
    outcome.printed = process.readAllStandardOutput();
    if (!outcome.printed.isEmpty())
        outcome.json = Json::parse(outcome.printed.toStdString(), nullptr, false);
    return outcome;
}

class HostileInputs : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileInputs, EndSoundlyInBoundedMemory)
{
    if (test::underThreadSanitizer)
        GTEST_SKIP() << "the tool " << test::noProcessesUnderThreadSanitizer;
    if (!QFileInfo::exists(tool))
        GTEST_SKIP() << "plenwick-dev is not built";
    const HostileCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"tmp"_s));
    const CaseFolder folder(dir);
    const QString input = c.input(folder);
    test::writeToolFile(folder.path(u"pipeline.json"_s),
        QByteArray::fromStdString(writeJson(c.pipeline().toJson())));

    const ToolOutcome outcome = runTool(folder, input, c.limits);
    ASSERT_TRUE(outcome.finished) << "the run did not end";
    ASSERT_TRUE(outcome.json.is_object()) << outcome.printed.toStdString();
    if (c.error.isEmpty()) {
        EXPECT_EQ(outcome.exitCode, 0) << outcome.printed.toStdString();
    } else {
        EXPECT_EQ(outcome.exitCode, 1) << outcome.printed.toStdString();
        const QString error = QString::fromStdString(outcome.json.value("error", std::string()));
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        EXPECT_LT(error.size(), 1024) << "the error quotes too much of its input";
    }
    ASSERT_TRUE(outcome.json.contains("peakRssKb")) << outcome.printed.toStdString();
    const int64_t peakKb = outcome.json["peakRssKb"].get<int64_t>();
    RecordProperty("peakMiB", int(peakKb / 1024));
    EXPECT_LT(peakKb, c.peakMiB * 1024) << c.name << " took " << peakKb / 1024 << " MiB";
    if (c.check)
        c.check(folder, outcome);
}

// The file's "name" column as Name into people.csv.
PipelineDetail namesToCsv()
{
    PipelineDetail detail;
    detail.input.columns = { textColumn(u"Name"_s, u"nm"_s) };
    detail.exports = { exportOf(u"csv"_s, u"people"_s, { u"nm"_s }) };
    return detail;
}

// A small table that reaches no limit: the harness's own baseline.
HostileCase plainTable()
{
    return {
        "plainTable",
        [](const CaseFolder &folder) {
            test::writeToolFile(folder.path(u"in.csv"_s), "name\r\nAnn\r\nBob\r\n");
            return u"in.csv"_s;
        },
        namesToCsv,
        {},
        {},
        300,
        [](const CaseFolder &folder, const ToolOutcome &) {
            EXPECT_EQ(test::readToolFile(folder.output(u"people.csv"_s)), "Name\r\nAnn\r\nBob\r\n");
        },
    };
}

// The same, the file's other columns carried unmapped into the CSV file.
PipelineDetail keepingUnmapped()
{
    PipelineDetail detail = namesToCsv();
    detail.input.keepUnmapped = true;
    return detail;
}

// A header cell named in every one of the sheet's 16,384 columns and one cell in its last
// row: 16,384 positions in each of 1,048,575 rows, from a file of some tens of kilobytes.
HostileCase strayCellWorkbook()
{
    return {
        "strayCellWorkbook",
        [](const CaseFolder &folder) {
            test::TestWorkbook book;
            book.sheetData = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>name</t></is></c>)";
            for (int column = 2; column <= 16'384; ++column)
                book.sheetData
                    += "<c t=\"inlineStr\"><is><t>c" + std::to_string(column) + "</t></is></c>";
            book.sheetData += R"(</row><row r="2"><c r="A2" t="inlineStr"><is><t>Ann</t></is></c>)"
                              R"(</row><row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)";
            test::writeToolFile(folder.path(u"in.xlsx"_s), test::buildWorkbook(book));
            return u"in.xlsx"_s;
        },
        keepingUnmapped,
        {},
        u"too many cells to keep its unmapped columns"_s,
        400,
    };
}

constexpr qsizetype wideRowCommas = 10'000'000;

QString writeWideRow(const CaseFolder &folder)
{
    QByteArray bytes = "name,extra\r\nAnn,x\r\nBob";
    bytes += QByteArray(wideRowCommas, ',');
    bytes += "\r\nCleo,y\r\n";
    test::writeToolFile(folder.path(u"in.csv"_s), bytes);
    return u"in.csv"_s;
}

// A line of ten million empty fields: carried as one run, and written back as it came.
HostileCase wideCsvRow()
{
    return {
        "wideCsvRow",
        writeWideRow,
        keepingUnmapped,
        {},
        {},
        400,
        [](const CaseFolder &folder, const ToolOutcome &) {
            QByteArray expected = "Name,extra\r\nAnn,x\r\nBob";
            expected += QByteArray(wideRowCommas, ',');
            expected += "\r\nCleo,y\r\n";
            const QByteArray written = test::readToolFile(folder.output(u"people.csv"_s));
            EXPECT_EQ(written.size(), expected.size());
            EXPECT_TRUE(written == expected);
        },
    };
}

// The same line past a lower limit of unmapped cells: refused before any is made.
HostileCase wideCsvRowPastTheLimit()
{
    return {
        "wideCsvRowPastTheLimit",
        writeWideRow,
        keepingUnmapped,
        u"unmappedCells=1000000"_s,
        u"too many cells to keep its unmapped columns"_s,
        400,
        [](const CaseFolder &folder, const ToolOutcome &) {
            EXPECT_TRUE(folder.outputFiles().isEmpty());
        },
    };
}

// The same line as the first row, which names the unmapped columns: each of its ten million
// positions would be a column name at the head of every file.
HostileCase wideFirstCsvRow()
{
    return {
        "wideFirstCsvRow",
        [](const CaseFolder &folder) {
            QByteArray bytes = "name,extra\r\nBob";
            bytes += QByteArray(wideRowCommas, ',');
            bytes += "\r\nCleo,y\r\n";
            test::writeToolFile(folder.path(u"in.csv"_s), bytes);
            return u"in.csv"_s;
        },
        keepingUnmapped,
        {},
        u"too many cells to name its unmapped columns"_s,
        400,
    };
}

// A stage as the document stores it: its settings written out, the way a hand-made
// document would hold them.
PipelineStage storedStage(const QString &name, StageType type, const StageConfig &config)
{
    PipelineStage stage;
    stage.name = name;
    stage.type = type;
    stage.rawConfig = config.toJson();
    return stage;
}

// Three rows in three groups, expanded by `count` rows each.
HostileCase expandBy(const char *name, int64_t count, const QString &error)
{
    return {
        name,
        [](const CaseFolder &folder) {
            test::writeToolFile(folder.path(u"in.csv"_s), "name\r\nAnn\r\nBob\r\nCid\r\n");
            return u"in.csv"_s;
        },
        [count] {
            PipelineDetail detail;
            detail.input.columns = { textColumn(u"Name"_s, u"nm"_s) };
            detail.stages = { storedStage(u"Expand"_s, StageType::group,
                GroupConfig({ u"nm"_s }, 0, count, GroupMode::expand)) };
            detail.exports = { exportOf(u"csv"_s, u"people"_s, { u"nm"_s }) };
            return detail;
        },
        {},
        error,
        300,
        [](const CaseFolder &folder, const ToolOutcome &) {
            EXPECT_TRUE(folder.outputFiles().isEmpty()) << "a failed run saved a file";
        },
    };
}

// A hundred million rows asked for by one number in the document: refused before any row
// is made, under the real limit.
HostileCase expandByAHundredMillion()
{
    return expandBy("expandByAHundredMillion", 100'000'000,
        u"Stage 1 \"Expand\": expanding 3 groups by 100000000 rows each would add more than"_s);
}

HostileCase expandByANegativeCount()
{
    return expandBy(
        "expandByANegativeCount", -5, u"the number of rows added per group must not be negative"_s);
}

// Each row's text repeated four million times: within the bound of one row, and over 400
// rows more than 3 GB of text. The stage's budget of text is lowered to ten rows' worth.
HostileCase repeatedTextOverManyRows()
{
    return {
        "repeatedTextOverManyRows",
        [](const CaseFolder &folder) {
            QByteArray csv = "a\r\n";
            for (int i = 0; i < 400; ++i)
                csv += "x\r\n";
            test::writeToolFile(folder.path(u"in.csv"_s), csv);
            return u"in.csv"_s;
        },
        [] {
            PipelineDetail detail;
            detail.input.columns = { textColumn(u"A"_s, u"a"_s) };
            TableColumn repeated(u"Long"_s, ColumnType::text, u"long"_s);
            repeated.formula = true;
            repeated.value = uR"(=COLUMN("a") * QUOTIENT(4000000,1))"_s;
            detail.stages
                = { storedStage(u"Repeat"_s, StageType::addColumn, AddColumnConfig(repeated)) };
            detail.exports = { exportOf(u"csv"_s, u"long"_s, { u"long"_s }) };
            return detail;
        },
        u"stageTextUnits=40000000"_s,
        u"Stage 1 \"Repeat\": the stage's formulas would write more than 40000000 characters"_s,
        300,
        [](const CaseFolder &folder, const ToolOutcome &) {
            EXPECT_TRUE(folder.outputFiles().isEmpty()) << "a failed run saved a file";
        },
    };
}

// A JSON table whose one string never ends: the error quotes only the string's start.
HostileCase unterminatedJsonString()
{
    return {
        "unterminatedJsonString",
        [](const CaseFolder &folder) {
            test::writeToolFile(
                folder.path(u"in.json"_s), "[{\"name\":\"" + QByteArray(2 << 20, 'x'));
            return u"in.json"_s;
        },
        namesToCsv,
        {},
        u"the file is not JSON: Invalid JSON at line 1"_s,
        300,
    };
}

// A web-hook column on two rows of a small table, its address given once the server runs; the
// output holds the names and the cells the hook gave. The tool is waited for blocking, so the
// hook's server serves from a thread of its own, started when the case runs.
HostileCase webhookCase(const char *name, std::function<QString()> startServer,
    std::function<void()> stopServer, const QString &acceptEncoding, const QString &cell)
{
    auto address = std::make_shared<QString>();
    return {
        name,
        [address, startServer](const CaseFolder &folder) {
            *address = startServer();
            test::writeToolFile(folder.path(u"in.csv"_s), "name\r\nAnn\r\nBob\r\n");
            return u"in.csv"_s;
        },
        [address, acceptEncoding] {
            TableColumn hookColumn(u"Hook"_s, ColumnType::text, u"hk"_s);
            WebhookConfig hook = WebhookConfig::defaultNew();
            hook.url = *address;
            hook.timeout = 1000;
            if (!acceptEncoding.isEmpty())
                hook.headers.set(u"Accept-Encoding"_s, acceptEncoding);
            hookColumn.webhook = hook;
            PipelineStage stage;
            stage.name = u"Ask the hook"_s;
            stage.type = StageType::addColumn;
            stage.config = std::make_shared<AddColumnConfig>(hookColumn);
            PipelineDetail detail;
            detail.input.columns = { textColumn(u"Name"_s, u"nm"_s) };
            detail.stages = { stage };
            detail.exports = { exportOf(u"csv"_s, u"answers"_s, { u"nm"_s, u"hk"_s }) };
            return detail;
        },
        {},
        {},
        // What the tool holds for a small table, and one reply up to its cap, twice over.
        150,
        [stopServer, cell](const CaseFolder &folder, const ToolOutcome &outcome) {
            stopServer();
            const QString expected = u"Name,Hook\r\nAnn,%1\r\nBob,%1\r\n"_s.arg(cell);
            EXPECT_EQ(
                QString::fromUtf8(test::readToolFile(folder.output(u"answers.csv"_s))), expected);
            // Neither row waited out its time-out of a second.
            EXPECT_LT(outcome.elapsedMs, 2000);
        },
    };
}

// A hook whose chunked body never ends: each row stops at the reply cap.
HostileCase endlessWebhookReply()
{
    auto server = std::make_shared<std::unique_ptr<test::FillerServer>>();
    return webhookCase(
        "endlessWebhookReply",
        [server] {
            *server = std::make_unique<test::FillerServer>(qint64(1) << 40, true);
            return (*server)->address(u"/hook"_s);
        },
        [server] { server->reset(); }, {}, u"the reply body is larger than 16 MiB"_s);
}

// Bytes that do not repeat, so that they pack to about their own size.
QByteArray unpackableBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (char &byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    return bytes;
}

// A hook that asks for no coding ("identity") and is answered with 2 MiB in gzip all the same.
HostileCase gzipWebhookReply()
{
    auto server = std::make_shared<std::unique_ptr<test::EncodedReplyServer>>();
    return webhookCase(
        "gzipWebhookReply",
        [server] {
            *server = std::make_unique<test::EncodedReplyServer>(
                test::gzipped(unpackableBytes(2 * 1024 * 1024)), "gzip");
            return (*server)->address(u"/hook"_s);
        },
        [server] { server->reset(); }, u"identity"_s,
        u"\"the reply body is encoded as \"\"gzip\"\", which is only read when the web hook "
        u"sets no Accept-Encoding header\""_s);
}

QString repeatedText(const QString &piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// File names from a column whose texts take two to four bytes a character, two of them the
// same once cut: every file of every format is written, under a name a file system holds.
HostileCase longNonAsciiNames()
{
    const QStringList names { QString(126, u'Ж'), QString(130, u'Ж') + u'2', QString(200, u'é'),
        repeatedText(u"😀"_s, 150) };
    return {
        "longNonAsciiNames",
        [names](const CaseFolder &folder) {
            QByteArray csv = "name\r\n";
            for (const QString &name : names)
                csv += name.toUtf8() + "\r\n";
            test::writeToolFile(folder.path(u"in.csv"_s), csv);
            return u"in.csv"_s;
        },
        [] {
            PipelineDetail detail;
            detail.input.columns = { textColumn(u"Name"_s, u"nm"_s) };
            for (const QString &format : { u"csv"_s, u"json"_s, u"xlsx"_s })
                detail.exports.push_back(exportOf(format, u"=COLUMN(\"nm\")"_s, { u"nm"_s }));
            return detail;
        },
        {},
        {},
        300,
        [](const CaseFolder &folder, const ToolOutcome &outcome) {
            ASSERT_TRUE(outcome.json.contains("files")) << outcome.printed.toStdString();
            EXPECT_EQ(outcome.json["files"].size(), 12u);
            const QStringList written = folder.outputFiles();
            EXPECT_EQ(written.size(), 12);
            for (const auto &file : outcome.json["files"]) {
                const QString name = QString::fromStdString(file.get<std::string>());
                EXPECT_TRUE(written.contains(name)) << file.get<std::string>();
                EXPECT_LE(QFile::encodeName(name).size(), 255) << file.get<std::string>();
            }
        },
    };
}

// An export in a format nothing writes: the document is refused as it is read.
HostileCase unknownOutputFormat()
{
    return {
        "unknownOutputFormat",
        [](const CaseFolder &folder) {
            test::writeToolFile(folder.path(u"in.csv"_s), "name\r\nAnn\r\n");
            return u"in.csv"_s;
        },
        [] {
            PipelineDetail detail = namesToCsv();
            detail.exports.push_back(exportOf(u"exe"_s, u"payload"_s, { u"nm"_s }));
            return detail;
        },
        {},
        u"exports[1].format: unknown value exe"_s,
        300,
        [](const CaseFolder &folder, const ToolOutcome &) {
            EXPECT_TRUE(folder.outputFiles().isEmpty());
        },
    };
}

INSTANTIATE_TEST_SUITE_P(Run, HostileInputs,
    testing::Values(plainTable(), strayCellWorkbook(), wideCsvRow(), wideCsvRowPastTheLimit(),
        wideFirstCsvRow(), expandByAHundredMillion(), expandByANegativeCount(),
        repeatedTextOverManyRows(), unterminatedJsonString(), endlessWebhookReply(),
        gzipWebhookReply(), longNonAsciiNames(), unknownOutputFormat()),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

} // namespace hostile
