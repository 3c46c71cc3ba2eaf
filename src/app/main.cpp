// The program: the toolkit, then the start-up steps, then the event loop.
#include "pipeline/services/deployment_settings.h"
#include "ui/shell/start_up.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication toolkit(argc, argv);
    QApplication::setApplicationName(u"Plenwick"_s);
    QApplication::setApplicationVersion(QStringLiteral(PLENWICK_VERSION));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QStringList problems;
    plenwick::StartUpOptions options;
    options.settings
        = plenwick::loadDeploymentSettings(plenwick::deploymentSettingsPath(), &problems);
    for (const QString &problem : problems)
        std::fprintf(stderr, "deployment settings: %s\n", qUtf8Printable(problem));
    options.startPath = QDir::currentPath();

    plenwick::Application application;
    plenwick::startUp(application, std::move(options));
    return toolkit.exec();
}
