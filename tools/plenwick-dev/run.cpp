// plenwick-dev run PIPELINE.json INPUT OUTDIR [--runtime RUNTIME.json] [--sheet NAME]
//   [--var ID=TEXT]... [--timings] [--probe]: runs a pipeline headless over INPUT (a ".csv",
//   ".xlsx" or ".json" file, or "empty:N" for an empty table of N rows) and saves every
//   output file into OUTDIR under the name it was handed over with. Prints
//   {"files":[names in hand-over order],"stages":[{"index":0,"ms":12.3},...],"ms":total}
//   (a stage's time includes its side-table exports; the total runs from the first stage to
//   the last file saved), or {"error": text} with exit code 1 (with "peakRssKb" under
//   --timings).
//   --timings adds "load":{"read":ms,"preprocess":ms,"build":ms}, "mainExportsMs" (after the
//   last stage: the main table's exports written and the workbooks handed over),
//   "save":[{"file":name,"ms":ms},...] (each saver producing its file; the copy into OUTDIR
//   is not timed) and "peakRssKb" (the process's peak resident memory at the end). --probe runs a
//   10 ms timer beside the work, from the first stage until the last file is produced, and adds
//   "largestGapMs" (the longest the event loop went without a turn) and "ticks".
//
// The run settings come from RUNTIME.json, or else every input column takes the file column
// of the same name in lower case, with invalid cells stopping the run. There is no page:
// dialogs are printed to stderr and the sign-in page is refused.
#include "commands.h"
#include "event_loop_probe.h"
#include "pipeline/contracts/page_context.h"
#include "pipeline/io/processor_factory.h"
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/stage_reporter.h"
#include "pipeline/output/copy_output.h"
#include "pipeline/output/handed_over.h"
#include "pipeline/run/run_pipeline.h"
#include "platform/peak_memory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace plenwick::dev {

using namespace Qt::StringLiterals;

namespace {

struct RunArguments {
    QString pipeline;
    QString input;
    QString outputFolder;
    std::optional<QString> runtime;
    std::optional<QString> sheet;
    std::vector<std::pair<QString, QString>> variables; // in the order given
    std::optional<int64_t> emptyRows; // INPUT "empty:N"
    bool timings = false;
    bool probe = false;
};

// "empty:N": the row count; none for a file.
std::optional<int64_t> emptyTableRows(const QString &input)
{
    if (!input.startsWith(u"empty:"))
        return std::nullopt;
    bool ok = false;
    const int64_t rows = input.mid(6).toLongLong(&ok);
    if (!ok || rows < 0)
        throw UsageError("expected empty:N with a row count N, not " + utf8(input));
    return rows;
}

QString valueAfter(const QStringList &arguments, qsizetype &at, const char *what)
{
    if (at + 1 >= arguments.size())
        throw UsageError("expected " + std::string(what) + " after " + utf8(arguments[at]));
    return arguments[++at];
}

RunArguments parseArguments(const QStringList &arguments)
{
    RunArguments parsed;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == u"--runtime") {
            parsed.runtime = valueAfter(arguments, i, "RUNTIME.json");
        } else if (argument == u"--sheet") {
            parsed.sheet = valueAfter(arguments, i, "a NAME");
        } else if (argument == u"--var") {
            const QString assignment = valueAfter(arguments, i, "ID=TEXT");
            const qsizetype equals = assignment.indexOf(u'=');
            if (equals <= 0)
                throw UsageError("expected ID=TEXT after --var, not " + utf8(assignment));
            parsed.variables.emplace_back(assignment.left(equals), assignment.mid(equals + 1));
        } else if (argument == u"--timings") {
            parsed.timings = true;
        } else if (argument == u"--probe") {
            parsed.probe = true;
        } else if (argument.startsWith(u"--")) {
            throw UsageError("unexpected argument " + utf8(argument));
        } else {
            positional << argument;
        }
    }
    if (positional.size() != 3)
        throw UsageError("expected PIPELINE.json INPUT OUTDIR");
    parsed.pipeline = positional[0];
    parsed.input = positional[1];
    parsed.outputFolder = positional[2];
    parsed.emptyRows = emptyTableRows(parsed.input);
    return parsed;
}

QByteArray readDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + utf8(path));
    return file.readAll();
}

std::string_view textOf(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

// The page of a run without a window.
class HeadlessPage final : public PageContext {
public:
    bool isAlive() const override { return true; }
    QCoro::Task<void> showError(QString message) override
    {
        std::cerr << "Error: " << utf8(message) << "\n";
        co_return;
    }
    QCoro::Task<void> showNotEnoughToken() override
    {
        std::cerr << "Not enough token\n";
        co_return;
    }
    QCoro::Task<void> openSignIn() override
    {
        std::cerr << "Sign-in requested: refused, the run has no page\n";
        co_return;
    }
};

// The column matcher's first guess: the first file column whose name equals the input
// column's, both in lower case.
void mapByName(const PipelineDetail &detail, const QStringList &headerNames, RuntimeConfig &config)
{
    for (const ColumnPtr &column : detail.input.columns) {
        MapColumnConfig mapping { false, -1, InvalidOp::stop };
        const QString name = column->name.toLower();
        for (qsizetype i = 0; i < headerNames.size(); ++i) {
            if (headerNames[i].toLower() == name) {
                mapping.enable = true;
                mapping.fileIndex = i;
                break;
            }
        }
        config.mapColumnConfig.set(column->id, mapping);
    }
}

double roundedMs(double ms)
{
    return std::round(ms * 10.0) / 10.0; // to 0.1 ms
}

double millisecondsOf(const QElapsedTimer &timer)
{
    return roundedMs(double(timer.nsecsElapsed()) / 1e6);
}

// Where loading spent its time, in ms.
struct LoadTimes {
    double read = 0;
    double preprocess = 0;
    double build = 0;
};

std::vector<TableRow> loadRows(const RunArguments &arguments, const PipelineDetail &detail,
    RuntimeConfig &config, LoadTimes &times)
{
    QElapsedTimer timer;
    timer.start();
    const std::optional<int64_t> &emptyRows = arguments.emptyRows;
    const QString kind = emptyRows ? u"temp"_s : QFileInfo(arguments.input).suffix().toLower();
    if (emptyRows)
        config.loadConfig.rowCount = *emptyRows;
    std::unique_ptr<ProcessorService> loader
        = createProcessor(kind, emptyRows ? nullptr : ByteStream::fromFile(arguments.input));
    runToEnd(loader->load());
    times.read = millisecondsOf(timer);
    timer.restart();
    defaultToFirstSheet(*loader, config.loadConfig);
    loader->preprocess(config.loadConfig);
    times.preprocess = millisecondsOf(timer);
    timer.restart();
    if (!arguments.runtime)
        mapByName(detail, loader->headerNames(), config);
    // The loader is dropped after this one build: the file's memory goes as its rows are made.
    loader->releaseFileOnBuild();
    std::vector<TableRow> rows = loader->build(detail, config);
    times.build = millisecondsOf(timer);
    return rows;
}

// The program's peak resident memory so far, in KiB.
int64_t peakRssKb()
{
    return peakResidentBytes() / 1024;
}

Json runHeadless(const RunArguments &arguments)
{
    // The savers write into the output folder under the temporary directory; a private one
    // of this run keeps concurrent runs (and the program) from sharing or deleting files.
    QTemporaryDir temporaryBase;
    if (!temporaryBase.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    qputenv("TMPDIR", QFile::encodeName(temporaryBase.path()));

    const QByteArray pipelineText = readDocument(arguments.pipeline);
    PipelineDetail detail = PipelineDetail::fromJsonText(textOf(pipelineText));
    RuntimeConfig config = RuntimeConfig::defaults();
    if (arguments.runtime) {
        const QByteArray runtimeText = readDocument(*arguments.runtime);
        config = RuntimeConfig::fromJsonText(textOf(runtimeText));
    }
    if (arguments.sheet)
        config.loadConfig.sheetName = arguments.sheet;
    for (const auto &[id, text] : arguments.variables)
        config.variables.set(id, text);

    LoadTimes loadTimes;
    std::vector<TableRow> rows = loadRows(arguments, detail, config, loadTimes);

    ColumnMap columnMap;
    for (size_t i = 0; i < detail.input.columns.size(); ++i)
        columnMap.set(
            detail.input.columns[i]->id, ColumnEntry { int64_t(i), detail.input.columns[i] });
    OrderedMap<Value> variables;
    for (const auto &[id, text] : config.variables)
        variables.set(id, Value(text));
    RuntimeContext ctx(std::move(columnMap), nullptr, config.extraHeaders, std::move(variables));
    ctx.rows = std::move(rows);
    std::vector<StageReporter> reporters(detail.stages.size());

    HeadlessPage page;
    HandedOver handedOver;
    Json stages = Json::array();
    QElapsedTimer total;
    QElapsedTimer stage;
    std::optional<EventLoopProbe> probe;
    if (arguments.probe) {
        probe.emplace();
        probe->start();
    }
    total.start();
    stage.start();
    runToEnd(runPipeline(page, ctx, detail, reporters,
        { .onStageDone =
                [&](int done) {
                    stages.push_back({ { "index", done - 1 }, { "ms", millisecondsOf(stage) } });
                    stage.restart();
                },
            .onFile = [&handedOver](const QString &name,
                          FileSaverPtr saver) { handedOver.add(name, std::move(saver)); },
            .stageCount = int(detail.stages.size()) }));
    const double mainExportsMs = millisecondsOf(stage);

    const QDir folder(arguments.outputFolder);
    if (!folder.mkpath(u"."_s))
        throw std::runtime_error("cannot create " + utf8(arguments.outputFolder));
    Json files = Json::array();
    Json saves = Json::array();
    for (const auto &[name, saver] : handedOver.files) {
        QElapsedTimer producing;
        producing.start();
        runToEnd(saver->process());
        saves.push_back({ { "file", utf8(name) }, { "ms", millisecondsOf(producing) } });
        if (probe)
            probe->pause();
        copyOutputInto(folder.path(), name, *saver);
        if (probe)
            probe->resume();
        files.push_back(utf8(name));
    }
    Json result = { { "files", files }, { "stages", stages }, { "ms", millisecondsOf(total) } };
    if (probe)
        probe->stop();
    if (arguments.timings) {
        result["load"] = { { "read", loadTimes.read }, { "preprocess", loadTimes.preprocess },
            { "build", loadTimes.build } };
        result["mainExportsMs"] = mainExportsMs;
        result["save"] = saves;
        result["peakRssKb"] = peakRssKb();
    }
    if (probe) {
        result["largestGapMs"] = roundedMs(probe->largestGapMs());
        result["ticks"] = probe->ticks();
    }
    return result;
}

int run(const QStringList &arguments)
{
    const RunArguments parsed = parseArguments(arguments);
    try {
        print(runHeadless(parsed));
        return 0;
    } catch (const std::exception &error) {
        Json failed = { { "error", error.what() } };
        if (parsed.timings)
            failed["peakRssKb"] = peakRssKb();
        print(failed);
        return 1;
    }
}

Registration registration("run",
    "PIPELINE.json INPUT OUTDIR [--runtime RUNTIME.json] [--sheet NAME] "
    "[--var ID=TEXT]... [--timings] [--probe]",
    run);

} // namespace

} // namespace plenwick::dev
