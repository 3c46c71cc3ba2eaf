// window_run PIPELINE.json INPUT.csv OUTDIR: a pipeline's run as the window makes it, off
// screen unless a platform is named, for setting against `plenwick-dev run` over the same
// file. The CSV file is loaded on the event loop and prepared as the file loader's "Next"
// does; the column matcher opens (each input column fed from the file column of its name)
// and its "Next" builds the rows on a worker and opens the run dialog; then "Start", and once
// the run is finished "Next" and "Save all" into OUTDIR. Prints
// {"ms": total, "phases": {"load", "preprocess", "open_run_dialog", "run", "save_all"},
//  "files": [names], "largestGapMs": gap, "peakRssKb": kb}, the total from the start of
// loading until the last file is saved, or {"error": text} with exit code 1.
#include "event_loop_probe.h"
#include "pipeline/io/csv_processor.h"
#include "pipeline/io/file_picker.h"
#include "pipeline/run/builtins.h"
#include "pipeline/services/api_client.h"
#include "pipeline/services/global_account_service.h"
#include "pipeline/services/http_analytics_service.h"
#include "pipeline/services/local_pipeline_service.h"
#include "pipeline/services/memory_preference_store.h"
#include "pipeline/services/service_pack.h"
#include "platform/allocator_tuning.h"
#include "ui/kit/navigator.h"
#include "ui/kit/push_widget.h"
#include "ui/run/column_matcher.h"
#include "ui/run/run_widget.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <sys/resource.h>

using namespace plenwick;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// A step that takes longer than this has hung.
constexpr qint64 stepLimitMs = 30 * 60 * 1000;

// "Save all" saves into the folder the run was handed, at once.
class FolderPicker final : public FilePicker {
public:
    explicit FolderPicker(QString folder) : m_folder(std::move(folder)) {}

    QCoro::Task<std::optional<PickedFile>> pickFile(QObject *, QStringList) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> pickFolder(QObject *) override
    {
        m_picked = true;
        co_return m_folder;
    }

    bool picked() const { return m_picked; }

private:
    QString m_folder;
    bool m_picked = false;
};

double roundedMs(double ms)
{
    return std::round(ms * 10.0) / 10.0;
}

// Turns the event loop until `done` holds.
void runUntil(const char *step, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > stepLimitMs)
            throw std::runtime_error(std::string(step) + " did not end");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
}

QPushButton *button(QWidget *dialog, const QString &key)
{
    auto *found = dialog->findChild<QPushButton *>(key);
    if (!found || !found->isVisible() || !found->isEnabled())
        throw std::runtime_error("the run dialog shows no " + key.toStdString());
    return found;
}

Json runInWindow(const QString &pipelinePath, const QString &input, const QString &outputFolder)
{
    QFile document(pipelinePath);
    if (!document.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + pipelinePath.toStdString());
    const QByteArray text = document.readAll();
    PipelineDetail detail
        = PipelineDetail::fromJsonText(std::string_view(text.constData(), size_t(text.size())));
    // The matcher stores the run settings under the pipeline's id.
    if (detail.id.isEmpty())
        detail.id = u"bench"_s;
    if (!QDir().mkpath(outputFolder))
        throw std::runtime_error("cannot create " + outputFolder.toStdString());

    auto prefs = std::make_shared<MemoryPreferenceStore>();
    auto apiClient = std::make_shared<ApiClient>(u"https://api.example.invalid"_s);
    auto picker = std::make_shared<FolderPicker>(QDir(outputFolder).absolutePath());
    ServicePack pack(std::make_shared<LocalPipelineService>(prefs), nullptr,
        std::make_shared<GlobalAccountService>(*apiClient), prefs, apiClient, nullptr, picker,
        std::make_shared<HttpAnalyticsService>());
    Navigator navigator;
    navigator.resize(1000, 800);
    navigator.push(new QWidget);
    navigator.show();
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();

    Json phases = Json::object();
    QElapsedTimer total;
    QElapsedTimer phase;
    const auto done = [&](const char *name) {
        phases[name] = roundedMs(double(phase.nsecsElapsed()) / 1e6);
        phase.restart();
    };
    dev::EventLoopProbe probe;
    probe.start();
    total.start();
    phase.start();

    auto loader = std::make_shared<CsvProcessorService>(ByteStream::fromFile(input));
    bool loaded = false;
    const auto load
        = [](std::shared_ptr<CsvProcessorService> loading, bool *finished) -> QCoro::Task<void> {
        co_await loading->load();
        *finished = true;
    };
    load(loader, &loaded);
    runUntil("the load", [&] { return loaded; });
    done("load");

    auto config = std::make_shared<RuntimeConfig>();
    loader->preprocess(config->loadConfig);
    done("preprocess");

    auto *matcher = new ColumnMatcher({ detail, config, loader, &pack, true });
    pushWidget(navigator.topContent(), true, matcher);
    matcher->next();
    loader.reset(); // the wizard's pages hold it from here
    runUntil("the column matcher's Next",
        [&] { return navigator.topContent()->objectName() == u"run_dialog"_s; });
    auto *dialog = qobject_cast<RunWidget *>(navigator.topContent());
    done("open_run_dialog");

    button(dialog, u"run_start"_s)->click();
    runUntil("the run", [&] {
        if (!dialog->state().failure)
            return dialog->runState() == RunState::Phase::finished;
        throw std::runtime_error(dialog->state().failure->toStdString());
    });
    done("run");

    button(dialog, u"run_next"_s)->click();
    button(dialog, u"run_save_all"_s)->click();
    runUntil("Save all", [&] { return picker->picked(); });
    done("save_all");
    const double totalMs = roundedMs(double(total.nsecsElapsed()) / 1e6);
    probe.stop();

    Json files = Json::array();
    for (const auto &[name, saver] : dialog->state().outputs.files) {
        if (!QFile::exists(QDir(outputFolder).filePath(name)))
            throw std::runtime_error("Save all wrote no " + name.toStdString());
        files.push_back(name.toStdString());
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return { { "ms", totalMs }, { "phases", phases }, { "files", files },
        { "largestGapMs", roundedMs(probe.largestGapMs()) },
        { "peakRssKb", int64_t(usage.ru_maxrss) } };
}

} // namespace

int main(int argc, char **argv)
{
    tuneAllocator(); // first: before any thread or big block, as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The run's temporary files are this process's own.
    QTemporaryDir temporaryBase;
    qputenv("TMPDIR", QFile::encodeName(temporaryBase.path()));
    QApplication app(argc, argv);
    registerBuiltins();
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4) {
        std::cerr << "usage: window_run PIPELINE.json INPUT.csv OUTDIR\n";
        return 2;
    }
    Json result;
    int code = 0;
    try {
        result = runInWindow(arguments[1], arguments[2], arguments[3]);
    } catch (const std::exception &error) {
        result = { { "error", error.what() } };
        code = 1;
    }
    std::cout << result.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    return code;
}
