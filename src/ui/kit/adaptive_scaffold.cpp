/*
 * Builds a page frame around a given body, in a wide or a narrow layout chosen once in the
 * constructor, and keeps its buttons in step with the page. The build methods fill in the button
 * pointers, which refresh, syncActions and the key handling then test to learn what this frame
 * has. Page actions go through syncActions to a row of buttons when wide, or to one floating
 * button when narrow. Saving awaits onSave and then closes the route through the navigator, while
 * Cancel and Back close it directly.
 */
#include "ui/kit/adaptive_scaffold.h"

#include "ui/kit/buttons.h"
#include "ui/kit/elevated_tab_bar.h"
#include "ui/kit/enter_saves.h"
#include "ui/kit/floating_button.h"
#include "ui/kit/navigator.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/tab_controller.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {

// The sheet listing the actions has this height however many there are.
constexpr int actionSheetHeight = 250;

// Keeps the order of the actions. For "Add" and "Import" the floating button gets the object name
// "Add/Import" and the spoken name "Add, Import".
QStringList labelsOf(const std::vector<ScaffoldAction> &actions)
{
    QStringList labels;
    for (const auto &action : actions)
        labels.append(action.label);
    return labels;
}

} // namespace

AdaptiveScaffold::AdaptiveScaffold(ScaffoldOptions options, QWidget *parent) :
    QWidget(parent), m_options(std::move(options))
{
    setObjectName(u"adaptive_scaffold"_s);
    Q_ASSERT(m_options.body);
    // Settled before either layout is built, since both hand the controller to their tab bar. One
    // made here is a child of the frame; one passed in keeps the parent it has.
    m_tabController = m_options.tabController;
    if (!m_tabController && !m_options.tabs.isEmpty())
        m_tabController = new TabController(int(m_options.tabs.size()), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_options.wide ? buildWide() : buildNarrow());
    if (m_options.wide && m_options.asDialog) {
        setFixedWidth(m_options.dialogWidth);
        setMaximumHeight(m_options.dialogMaxHeight);
    }
    // Needs the finished layout: before it m_save is null and the first enabled state would not be
    // set.
    refresh();
}

// Stacks tab strip, banner, action row, body and dialog buttons from top to bottom. Only the body
// has a stretch factor, so it takes the spare height.
QWidget *AdaptiveScaffold::buildWide()
{
    auto *frame = new QWidget(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!m_options.tabs.isEmpty()) {
        auto *strip
            = new ElevatedTabBar(m_options.tabs, m_tabController, m_options.tabBarElevation, frame);
        // Kept so that the tab title colours can be reached later; the strip itself is not needed
        // again.
        m_tabBar = strip->tabBar();
        column->addWidget(strip);
    }
    if (m_options.banner)
        column->addWidget(m_options.banner);
    // Must exist before syncActions runs, which returns early in a wide frame without a row.
    m_actionRow = new QHBoxLayout;
    // Clear of the window's edge, as the content below.
    m_actionRow->setContentsMargins(16, 8, 16, 0);
    // This stretch stays first in the row, so the buttons syncActions appends after it gather at
    // the right.
    m_actionRow->addStretch();
    column->addLayout(m_actionRow);
    syncActions();
    if (m_options.asDialog && m_options.scrollable) {
        auto *scroll = new QScrollArea(frame);
        scroll->setObjectName(u"scaffold_scroll"_s);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(m_options.body);
        column->addWidget(scroll, 1);
    } else {
        column->addWidget(m_options.body, 1);
    }
    if (m_options.asDialog && m_options.showSaveCancel) {
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        m_cancel = makeButton(u"Cancel"_s, ButtonVariant::text, frame);
        m_save = makeButton(m_options.saveText, ButtonVariant::text, frame);
        buttons->addWidget(m_cancel);
        buttons->addWidget(m_save);
        column->addLayout(buttons);
    }
    // Save and Cancel are made together or not at all, so testing one covers both.
    if (m_save) {
        m_cancel->setObjectName(u"cancel_button"_s);
        m_save->setObjectName(u"save_button"_s);
        connect(m_cancel, &QPushButton::clicked, this, &AdaptiveScaffold::cancel);
        connect(m_save, &QPushButton::clicked, this,
            [this] { startDetached(save(), showFailureOn(this)); });
    }
    return frame;
}

// Holds Back or Cancel, never both: showSaveCancel suppresses Back. The stretch after the title
// pushes Save to the right end.
QWidget *AdaptiveScaffold::buildAppBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(u"app_bar"_s);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(8, 8, 8, 8);
    if (m_options.showBack && !m_options.showSaveCancel) {
        m_back = makeButton(u"\u2190"_s, ButtonVariant::text, bar, true);
        m_back->setObjectName(u"back_button"_s);
        m_back->setToolTip(u"Back"_s);
        m_back->setAccessibleName(u"Back"_s);
        connect(m_back, &QPushButton::clicked, this, &AdaptiveScaffold::cancel);
        row->addWidget(m_back);
    }
    if (m_options.showSaveCancel) {
        m_cancel = makeButton(u"Cancel"_s, ButtonVariant::text, bar);
        row->addWidget(m_cancel);
    }
    if (!m_options.title.isEmpty()) {
        auto *title = plainLabel(m_options.title, bar);
        title->setObjectName(u"app_bar_title"_s);
        QFont font = title->font();
        // Scales the font the label already has, so a 10 point font becomes 13.5.
        font.setPointSizeF(font.pointSizeF() * 1.35);
        title->setFont(font);
        row->addWidget(title);
    }
    row->addStretch();
    if (m_options.showSaveCancel) {
        m_save = makeButton(m_options.saveText, ButtonVariant::filled, bar, true);
        row->addWidget(m_save);
    }
    // Without title, Save and Back the row holds nothing but its stretch. It has no parent until
    // it is added to the column, so it has to be deleted by hand.
    if (!m_options.title.isEmpty() || m_options.showSaveCancel || m_options.showBack)
        column->addLayout(row);
    else
        delete row; // a bar of tabs only
    if (!m_options.tabs.isEmpty()) {
        m_tabBar = makeTabBar(m_options.tabs, m_tabController, bar);
        column->addWidget(m_tabBar);
    }
    return bar;
}

QWidget *AdaptiveScaffold::buildNarrow()
{
    auto *frame = new QWidget(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The same conditions that give buildAppBar something to show; a page with none of them gets
    // no bar and no empty margin.
    if (m_options.showSaveCancel || !m_options.tabs.isEmpty() || !m_options.title.isEmpty()
        || m_options.showBack)
        column->addWidget(buildAppBar());
    if (m_options.banner)
        column->addWidget(m_options.banner);
    column->addWidget(m_options.body, 1);
    if (m_save) {
        m_cancel->setObjectName(u"cancel_button"_s);
        m_save->setObjectName(u"save_button"_s);
        connect(m_cancel, &QPushButton::clicked, this, &AdaptiveScaffold::cancel);
        connect(m_save, &QPushButton::clicked, this,
            [this] { startDetached(save(), showFailureOn(this)); });
    }
    // Set before syncActions, which reads it to choose the floating button. Otherwise it would
    // look for the wide row, find none and show no actions.
    m_narrow = true;
    syncActions();
    return frame;
}

void AdaptiveScaffold::setActions(std::vector<ScaffoldAction> actions)
{
    m_options.actions = std::move(actions);
    syncActions();
}

// Brings the buttons in line with m_options.actions. Runs while the layout is built and again on
// each setActions, so it must cope with a list that grows, shrinks or becomes empty.
void AdaptiveScaffold::syncActions()
{
    if (m_narrow) {
        // Made when the first action appears. When the list empties later the button is only
        // hidden, and the next actions show it again.
        if (!m_floating && !m_options.actions.empty()) {
            m_floating = new FloatingButton(this);
            connect(m_floating, &QPushButton::clicked, this, &AdaptiveScaffold::pressFloating);
        }
        if (!m_floating)
            return;
        m_floating->setObjectName(labelsOf(m_options.actions).join(u'/'));
        m_floating->setAccessibleName(labelsOf(m_options.actions).join(u", "_s));
        // Visibility comes before placing, as placeFloating skips a hidden button.
        m_floating->setVisible(!m_options.actions.empty());
        placeFloating();
        return;
    }
    if (!m_actionRow)
        return;
    // Buttons whose label stays keep their object; the handlers follow the new actions.
    while (m_actionButtons.size() > m_options.actions.size()) {
        delete m_actionButtons.back();
        m_actionButtons.pop_back();
    }
    while (m_actionButtons.size() < m_options.actions.size()) {
        // The handler keeps the position and looks up the action when clicked, so it runs whatever
        // action stands there by then.
        const size_t index = m_actionButtons.size();
        auto *button = makeButton(QString(), ButtonVariant::outlined, this);
        connect(button, &QPushButton::clicked, this, [this, index] {
            if (index < m_options.actions.size() && m_options.actions[index].onPressed)
                m_options.actions[index].onPressed(this);
        });
        m_actionRow->addWidget(button);
        m_actionButtons.push_back(button);
    }
    // Buttons are matched by position: going from "Add", "Edit", "Share" to "Share", "Add" deletes
    // the third and relabels the first two.
    for (size_t i = 0; i < m_actionButtons.size(); ++i) {
        m_actionButtons[i]->setText(m_options.actions[i].label);
        m_actionButtons[i]->setObjectName(m_options.actions[i].label);
    }
}

// Without tabs this does nothing, and tabTitleColor answers an invalid colour.
void AdaptiveScaffold::setTabTitleColor(int index, const QColor &color)
{
    if (m_tabBar)
        m_tabBar->setTabTextColor(index, color);
}

QColor AdaptiveScaffold::tabTitleColor(int index) const
{
    return m_tabBar ? m_tabBar->tabTextColor(index) : QColor();
}

void AdaptiveScaffold::refresh()
{
    if (m_save)
        m_save->setEnabled(!m_saving && (!m_options.savable || m_options.savable()));
}

QSize AdaptiveScaffold::sizeHint() const
{
    // A dialog asks for its greatest height even when the body is short, 300 x 800 by default.
    if (m_options.wide && m_options.asDialog)
        return { m_options.dialogWidth, m_options.dialogMaxHeight };
    return QWidget::sizeHint();
}

void AdaptiveScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The floating button is in no layout, so each resize has to move it.
    placeFloating();
}

void AdaptiveScaffold::placeFloating()
{
    if (!m_floating || m_floating->isHidden())
        return;
    const QSize size = m_floating->sizeHint();
    // Keeps 16 pixels to the right and bottom edges: a 56 x 56 button on a 400 x 600 page lands at
    // 328, 528. Raising it keeps it above the body.
    m_floating->setGeometry(
        width() - size.width() - 16, height() - size.height() - 16, size.width(), size.height());
    m_floating->raise();
}

QCoro::Task<void> AdaptiveScaffold::save()
{
    // A save already running swallows further requests.
    if (m_saving)
        co_return;
    QPointer self(this);
    // A copy: the page may go away while its save runs.
    if (const auto onSave = m_options.onSave) {
        m_saving = true;
        refresh();
        const SaveResult result = co_await runSave([&] { return onSave(this); });
        // The page may have been closed during the wait; members are off limits until this has
        // been checked.
        if (!self)
            co_return;
        m_saving = false;
        refresh();
        if (result == SaveResult::stayOpen)
            co_return;
    }
    // With popOnSave off, a finished save leaves the page open and Save usable again.
    if (m_options.popOnSave) {
        if (auto *navigator = Navigator::of(this))
            navigator->closeRouteOf(this);
    }
}

void AdaptiveScaffold::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken only if the frame has a button for it. Otherwise it goes on to QWidget, so
    // that a parent can still react.
    if (event->key() == Qt::Key_Escape && (m_back || m_cancel)) {
        event->accept();
        cancel();
        return;
    }
    if (pressSaveOnEnter(event, this, m_save)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AdaptiveScaffold::cancel()
{
    if (auto *navigator = Navigator::of(this))
        navigator->closeRouteOf(this);
}

// A single action runs straight away; several are offered in a bottom sheet.
void AdaptiveScaffold::pressFloating()
{
    if (m_options.actions.size() == 1) {
        if (m_options.actions.front().onPressed)
            m_options.actions.front().onPressed(this);
        return;
    }
    auto *navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto *sheet = new QWidget;
    sheet->setObjectName(u"action_sheet"_s);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 8, 24, 24);
    for (const auto &action : m_options.actions) {
        auto *button = makeButton(action.label, ButtonVariant::outlined, sheet);
        button->setObjectName(action.label);
        // The action is copied into the handler, so a setActions call while the sheet is open
        // changes only the next sheet. Using the frame as context drops the connection if the
        // frame goes first.
        connect(button, &QPushButton::clicked, this, [this, sheet, onPressed = action.onPressed] {
            // The sheet closes before the action runs.
            if (auto *navigator = Navigator::of(sheet))
                navigator->closeRouteOf(sheet);
            if (onPressed)
                onPressed(this);
        });
        column->addWidget(button);
    }
    column->addStretch();
    RouteOptions options;
    options.kind = RouteKind::bottomSheet;
    options.showDragHandle = true;
    options.fixedHeight = actionSheetHeight;
    // A click handler cannot await, so the push runs detached and a failure is shown on this
    // frame.
    startDetached(navigator->push(sheet, options), showFailureOn(this));
}

} // namespace plenwick
