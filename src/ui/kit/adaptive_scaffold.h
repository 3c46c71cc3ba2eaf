#pragma once

#include "ui/kit/form_save.h"
#include "ui/kit/scaffold_action.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QPushButton;
class QTabBar;

namespace plenwick {

class TabController;

struct ScaffoldOptions {
    bool wide = false;
    bool asDialog = false; // wide only: a fixed-size dialog with Cancel and save buttons
    // none: save only closes; stayOpen keeps the frame open, as does a save that throws
    std::function<QCoro::Task<SaveResult>(QWidget *context)> onSave;
    bool showSaveCancel = false;
    QStringList tabs; // empty: no tab bar
    QWidget *body = nullptr; // required; the frame takes ownership
    std::vector<ScaffoldAction> actions;
    QString title; // narrow only
    TabController *tabController = nullptr; // none: the frame makes one
    std::function<bool()> savable; // none: always enabled
    int dialogWidth = 300;
    double tabBarElevation = 5;
    bool scrollable = false;
    int dialogMaxHeight = 800;
    QString saveText = QStringLiteral("Save");
    bool popOnSave = true;
    QWidget *banner = nullptr;
    bool resizeToAvoidBottomInset = false;
    // Narrow only: a leading back button (tooltip "Back") that closes the route, for pages
    // with no Cancel of their own.
    bool showBack = false;
};

// The page frame: wide, a tab strip, a row of action buttons and the body (optionally as a
// fixed-size dialog with Cancel and save); narrow, an app bar with Cancel, title, save and
// tabs, and a floating "+" for the actions. It knows nothing of what the page holds.
class AdaptiveScaffold : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool wide READ isWide CONSTANT)
public:
    explicit AdaptiveScaffold(ScaffoldOptions options, QWidget *parent = nullptr);

    bool isWide() const { return m_options.wide; }
    const ScaffoldOptions &options() const { return m_options; }
    TabController *tabController() const { return m_tabController; }
    QWidget *body() const { return m_options.body; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *floatingButton() const { return m_floating; }
    QPushButton *backButton() const { return m_back; }
    // Asks savable again; pages call it after a change it depends on.
    void refresh();
    // Re-syncs: the page actions (wide: the row of buttons; narrow: the "+" button, keyed by
    // the labels joined with "/") and a tab title's colour (an invalid colour restores it).
    void setActions(std::vector<ScaffoldAction> actions);
    void setTabTitleColor(int index, const QColor &color);
    QColor tabTitleColor(int index) const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Escape acts as Cancel, or as Back on a page with a back button (a desktop has no
    // system back); Enter in a single-line field saves.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildWide();
    QWidget *buildNarrow();
    QWidget *buildAppBar();
    QCoro::Task<void> save();
    void cancel();
    void pressFloating();
    void placeFloating();
    void syncActions();

    ScaffoldOptions m_options;
    TabController *m_tabController = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_floating = nullptr;
    QPushButton *m_back = nullptr;
    QTabBar *m_tabBar = nullptr;
    QHBoxLayout *m_actionRow = nullptr;
    std::vector<QPushButton *> m_actionButtons;
    bool m_narrow = false;
    bool m_saving = false;
};

} // namespace plenwick
