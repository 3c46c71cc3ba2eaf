// Inputs made to exhaust a run, each through the developer tool's run subcommand as a program
// of its own: a file, a pipeline document or a server that asks for far more than it holds.
// Each case ends in its stated outcome (the run completes, or fails with a short text) with
// the tool's peak memory under a stated bound. The run limits are lowered through
// PLENWICK_RUN_LIMITS so that small inputs reach them.
#include "pipeline/io/xlsx_test_package.h"
#include "pipeline/model/pipeline_detail.h"
#include "platform/json_writer.h"
#include "support/thread_sanitizer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace hostile {
namespace {

const QString tool = QStringLiteral(PLENWICK_BINARY_DIR "/tools/plenwick-dev/plenwick-dev");

using Json = nlohmann::ordered_json;

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

ExportConfig exportOf(const QString &format, const QString &fileName, const QStringList &ids)
{
    ExportConfig out(u"__MAIN_TABLE__"_s, format);
    out.fileName = fileName;
    out.fileNameFormula = fileName.startsWith(u'=');
    out.sheetName = u"Data"_s;
    for (const QString &id : ids) {
        ExportColumnConfig config;
        config.columnId = id;
        out.configs.push_back(config);
    }
    return out;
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
    writeBytes(folder.path(u"pipeline.json"_s),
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
    EXPECT_LT(outcome.json["peakRssKb"].get<int64_t>(), c.peakMiB * 1024);
    if (c.check)
        c.check(folder, outcome);
}

// A small table that reaches no limit: the harness's own baseline.
HostileCase plainTable()
{
    return {
        "plainTable",
        [](const CaseFolder &folder) {
            writeBytes(folder.path(u"in.csv"_s), "name\r\nAnn\r\nBob\r\n");
            return u"in.csv"_s;
        },
        [] {
            PipelineDetail detail;
            detail.input.columns = { textColumn(u"Name"_s, u"nm"_s) };
            detail.exports = { exportOf(u"csv"_s, u"people"_s, { u"nm"_s }) };
            return detail;
        },
        {},
        {},
        300,
        [](const CaseFolder &folder, const ToolOutcome &) {
            EXPECT_EQ(readBytes(folder.output(u"people.csv"_s)), "Name\r\nAnn\r\nBob\r\n");
        },
    };
}

// Name mapped, the file's other columns carried unmapped into a CSV file.
PipelineDetail keepingUnmapped()
{
    PipelineDetail detail;
    detail.input.columns = { textColumn(u"Name"_s, u"nm"_s) };
    detail.input.keepUnmapped = true;
    detail.exports = { exportOf(u"csv"_s, u"people"_s, { u"nm"_s }) };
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
            writeBytes(folder.path(u"in.xlsx"_s), test::buildWorkbook(book));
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
    writeBytes(folder.path(u"in.csv"_s), bytes);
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
            const QByteArray written = readBytes(folder.output(u"people.csv"_s));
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
            writeBytes(folder.path(u"in.csv"_s), bytes);
            return u"in.csv"_s;
        },
        keepingUnmapped,
        {},
        u"too many cells to name its unmapped columns"_s,
        400,
    };
}

INSTANTIATE_TEST_SUITE_P(Run, HostileInputs,
    testing::Values(plainTable(), strayCellWorkbook(), wideCsvRow(), wideCsvRowPastTheLimit(),
        wideFirstCsvRow()),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

} // namespace hostile
