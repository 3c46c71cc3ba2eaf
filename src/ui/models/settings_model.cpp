/*
 * Lists the settings page's rows and keeps its theme. Both the constructor and chooseTheme() store
 * only texts found in themeModes, so themeIndex() always finds the current one.
 */
#include "ui/models/settings_model.h"

namespace plenwick {

SettingsModel::SettingsModel(const QString &themeMode) :
    m_themeMode(themeModes.contains(themeMode) ? themeMode : QStringLiteral("dark"))
{
}

QStringList SettingsModel::entries(bool signedIn, const QString &version)
{
    QStringList list = { QStringLiteral("Live Demos"), QStringLiteral("Appearance"),
        QStringLiteral("Tutorials"), QStringLiteral("Release notes"), QStringLiteral("Discord") };
    if (signedIn)
        list << QStringLiteral("Delete account") << QStringLiteral("Log out");
    list << QStringLiteral("Version: ") + version;
    return list;
}

QString SettingsModel::chooseTheme(int index)
{
    // An index of -1 or 3 leaves the stored theme as it was.
    if (index < 0 || index >= themeModes.size())
        return {};
    m_themeMode = themeModes[index];
    return m_themeMode;
}

} // namespace plenwick
