#pragma once

#include "ui/models/settings_model.h"
#include "ui/shell/adaptive_page.h"
#include "ui/shell/url_opener.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace plenwick {

class SegmentedButton;
class ServicePack;

using SetThemeMode = std::function<QCoro::Task<void>(QString value)>;

// What the settings page is opened with.
struct SettingsConfig {
    // The root view's theme setter.
    SetThemeMode setThemeMode;
    // The theme text in force ("light", "dark", "system"; anything else reads as "dark").
    QString themeMode;
    ServicePack *pack = nullptr;
    // Lists the pipelines again on the list that is home when it runs.
    std::function<void()> refresh;
    bool wide = false;
    QString version;
    ProductPages pages;
    // None: the links open nothing.
    std::shared_ptr<UrlOpener> urlOpener;
};

// The settings page: "Live Demos", "Appearance" (light, dark or "Auto"), the product's
// pages, "Delete account" and "Log out" while signed in, and the version. A dialog 450
// across when wide, a page titled "Settings" otherwise. It logs "OpenSettings" when first
// shown. The page changes nothing itself: the theme goes to the root view, the account
// actions through the bundle, and the list is told to refresh.
class Settings : public AdaptivePage {
    Q_OBJECT
    Q_PROPERTY(QStringList entries READ entries)
    Q_PROPERTY(QString themeMode READ themeMode)
public:
    explicit Settings(SettingsConfig config, QWidget *parent = nullptr);

    QStringList entries() const;
    QString themeMode() const { return m_model.themeMode(); }

    QCoro::Task<void> chooseTheme(int index);
    QCoro::Task<void> openDemos();
    QCoro::Task<void> deleteAccount();
    void logOut();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPushButton *addEntry(QVBoxLayout *column, const QString &title, const QString &key);
    void addDivider(QVBoxLayout *column);
    void openPage(const QString &address);
    void syncColours();
    // Steps of both account actions: signed out, the page closed, the list refreshed.
    void signOutAndClose();

    SettingsConfig m_config;
    SettingsModel m_model;
    bool m_logged = false;
    SegmentedButton *m_theme = nullptr;
    std::vector<QPushButton *> m_entries;
    std::vector<QPushButton *> m_dangerEntries;
    std::vector<QWidget *> m_dividers;
    QLabel *m_version = nullptr;
};

} // namespace plenwick
