#pragma once

#include "ui/kit/theme.h"
#include "ui/shell/url_opener.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

namespace plenwick {

class Navigator;
class PreferenceStore;
class ServicePack;

// The root view: the window with the navigator, the theme, and the home page, which is the
// pipeline list, or the shared pipeline's page in shared mode (always dark). Every build
// reads the preference "themeMode" anew and makes a new home page.
class Plenwick : public QWidget {
    Q_OBJECT
public:
    static inline const QString themeModeKey = QStringLiteral("themeMode");
    static inline const QString title = QStringLiteral("Plenwick");

    // links: the product's pages and their opener, for the settings page.
    Plenwick(std::optional<QString> uid, std::shared_ptr<PreferenceStore> prefs,
        ServicePack &servicePack, bool isShared, ProductLinks links = {},
        QWidget *parent = nullptr);
    ~Plenwick() override;

    // Stores value ("dark", "light" or "system") under "themeMode" and builds anew: the one
    // place the theme preference is written.
    QCoro::Task<void> setThemeMode(QString value);

    Navigator *navigator() const { return m_navigator; }
    // The page at the bottom of the navigator.
    QWidget *home() const { return m_home; }
    Brightness brightness() const { return m_brightness; }
    bool isShared() const { return m_isShared; }

private:
    void build();

    std::optional<QString> m_uid;
    std::shared_ptr<PreferenceStore> m_prefs;
    ServicePack &m_servicePack;
    bool m_isShared;
    ProductLinks m_links;
    Brightness m_brightness = Brightness::dark;
    Navigator *m_navigator;
    QWidget *m_homeHolder;
    QPointer<QWidget> m_home;
};

} // namespace plenwick
