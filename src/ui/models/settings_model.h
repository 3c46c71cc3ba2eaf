#pragma once

#include <QString>
#include <QStringList>

namespace plenwick {

// What the settings page lists and which theme segment it selects.
class SettingsModel {
public:
    // The segments of "Appearance", in order, by the theme text each one stores.
    static inline const QStringList themeModes
        = { QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("system") };

    // The theme text in force; any text but the three selects "dark", as the root view
    // resolves it.
    explicit SettingsModel(const QString &themeMode);

    // The entries top to bottom: the account ones only while signed in; the version row last.
    static QStringList entries(bool signedIn, const QString &version);

    const QString &themeMode() const { return m_themeMode; }
    int themeIndex() const { return int(themeModes.indexOf(m_themeMode)); }
    // A segment was chosen; its theme text, "" for an index out of range.
    QString chooseTheme(int index);

private:
    QString m_themeMode;
};

} // namespace plenwick
