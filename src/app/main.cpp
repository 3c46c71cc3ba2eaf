// The program: the toolkit, then the start-up steps, then the event loop.
#include "pipeline/contracts/detached_task.h"
#include "pipeline/services/deployment_settings.h"
#include "platform/allocator_tuning.h"
#include "ui/kit/accessibility.h"
#include "ui/shell/start_up.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A start that fails ends the program with its reason instead of leaving it without a window.
QCoro::Task<void> start(plenwick::Application &application, plenwick::StartUpOptions options)
{
    try {
        co_await plenwick::startUp(application, std::move(options));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Plenwick could not start: %s\n", error.what());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    }
}

} // namespace

int main(int argc, char **argv)
{
    plenwick::tuneAllocator(); // first: before any thread or big block
    QApplication toolkit(argc, argv);
    QApplication::setApplicationName(u"Plenwick"_s);
    QApplication::setApplicationVersion(QStringLiteral(PLENWICK_VERSION));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Before any window: every drop-down then speaks its label, not only its choice.
    plenwick::installKitAccessibility();

    QStringList problems;
    plenwick::StartUpOptions options;
    options.settings
        = plenwick::loadDeploymentSettings(plenwick::deploymentSettingsPath(), &problems);
    for (const QString &problem : problems)
        std::fprintf(stderr, "deployment settings: %s\n", qUtf8Printable(problem));
    options.startPath = QDir::currentPath();

    plenwick::Application application;
    plenwick::startDetached(
        start(application, std::move(options)), plenwick::logFailure(u"starting the program"_s));
    return toolkit.exec();
}
