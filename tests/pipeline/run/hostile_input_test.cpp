// Inputs made to exhaust a run, each through the developer tool's run subcommand as a program
// of its own: a file, a pipeline document or a server that asks for far more than it holds.
// Each case ends in its stated outcome (the run completes, or fails with a short text) with
// the tool's peak memory under a stated bound. The run limits are lowered through
// PLENWICK_RUN_LIMITS so that small inputs reach them.
#include "pipeline/model/pipeline_detail.h"
#include "platform/json_writer.h"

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
        const QString error
            = QString::fromStdString(outcome.json.value("error", std::string()));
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
            writeBytes(folder.path(u"in.csv"_s), csv);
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
            writeBytes(folder.path(u"in.csv"_s), "name\r\nAnn\r\n");
            return u"in.csv"_s;
        },
        [] {
            PipelineDetail detail;
            detail.input.columns = { textColumn(u"Name"_s, u"nm"_s) };
            detail.exports = { exportOf(u"csv"_s, u"people"_s, { u"nm"_s }),
                exportOf(u"exe"_s, u"payload"_s, { u"nm"_s }) };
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
    testing::Values(plainTable(), longNonAsciiNames(), unknownOutputFormat()),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

} // namespace hostile
