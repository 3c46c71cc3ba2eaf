#pragma once

// What the benchmarks share: a page that shows nothing, and the benchmark main.

#include "pipeline/contracts/page_context.h"
#include "platform/allocator_tuning.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>
#include <xlsxwriter.h>

namespace plenwick::bench {

// Stages run without a window: dialogs go nowhere and sign-in is never offered.
class BenchPage : public PageContext {
public:
    bool isAlive() const override { return true; }
    QCoro::Task<void> showError(QString) override { co_return; }
    QCoro::Task<void> showNotEnoughToken() override { co_return; }
    QCoro::Task<void> openSignIn() override { co_return; }
};

// A workbook of one sheet called `sheetName`, its cells written by `fill`, in constant-memory
// mode (a million rows stay small while they are written), as bytes.
inline QByteArray writtenWorkbook(
    const char *sheetName, const std::function<void(lxw_worksheet *)> &fill)
{
    QTemporaryDir folder;
    const QByteArray path = QDir(folder.path()).filePath(QStringLiteral("bench.xlsx")).toUtf8();
    const QByteArray temporary = folder.path().toUtf8();
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(temporary.constData());
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    fill(workbook_add_worksheet(book, sheetName));
    workbook_close(book);
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

// Runs the registered benchmarks under an event loop's application object; `prepare` runs
// once before the first, outside every timing.
template <typename Application = QCoreApplication>
int runBenchmarks(int argc, char **argv, const std::function<void()> &prepare = {})
{
    tuneAllocator();
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (prepare)
        prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace plenwick::bench
