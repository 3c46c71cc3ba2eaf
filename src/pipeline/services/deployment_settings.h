#pragma once

#include "pipeline/services/analytics_options.h"

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <string_view>

namespace plenwick {

// A deployment settings file that cannot be used; the text says why (never a value).
class DeploymentSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What differs between deployments of the program: where its services and web pages are,
// and the analytics options. The built-in values point at reserved example domains, so a
// build without a settings file talks to nobody; a deployment settings file (JSON) overrides
// any of them:
//   {"restBaseAddress", "identityBaseAddress", "imageHostBaseAddress", "productSite",
//    "tutorialsPage", "releaseNotesPage", "communityChat",
//    "analytics": {"endpoint", "applicationId", "apiKey", "projectId", "senderId",
//                  "authDomain", "storageBucket", "measurementId"}}
// No secret is built in: the analytics API key comes only from the file.
struct DeploymentSettings {
    QString restBaseAddress = QStringLiteral("https://api.example.com");
    QString identityBaseAddress = QStringLiteral("https://identity.example.com");
    QString imageHostBaseAddress = QStringLiteral("https://images.example.com");
    QString productSite = QStringLiteral("https://www.example.com");
    QString tutorialsPage = QStringLiteral("https://www.example.com/tutorials/");
    QString releaseNotesPage = QStringLiteral("https://www.example.com/release/");
    QString communityChat = QStringLiteral("https://chat.example.com/invite");
    AnalyticsOptions analytics; // empty: no events leave the machine

    // Reads a settings file's text over `base`: keys that are absent keep their value.
    // Addresses must be absolute http or https addresses; the REST and identity services
    // must be https unless their host is this machine. Throws DeploymentSettingsError.
    static DeploymentSettings fromJsonText(std::string_view utf8, DeploymentSettings base);
    // Over the built-in values.
    static DeploymentSettings fromJsonText(std::string_view utf8);
};

// The settings file of this run: the path in PLENWICK_DEPLOYMENT_SETTINGS when set, else
// "deployment.json" beside the program.
QString deploymentSettingsPath();

// The built-in settings, overridden by the file at `path` when there is one. A file that
// cannot be used leaves the built-in settings and adds its reason to `problems`.
DeploymentSettings loadDeploymentSettings(const QString &path, QStringList *problems = nullptr);

} // namespace plenwick
