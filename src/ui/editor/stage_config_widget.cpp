/*
 * Builds the stage settings page and keeps it in step with its StageConfigModel, which holds the
 * stage being edited. Input handlers write to the model, and those that affect other parts of the
 * page then call refresh(), which sets rows, switches, kind editor, actions and Save from the
 * model again. The kind's editor comes from the stageEditor() table and shares the stage's config
 * object, so it changes that object directly and reports back through a callback. Callbacks that
 * can outlive the page hold it by QPointer.
 */
#include "ui/editor/stage_config_widget.h"

#include "ui/editor/stage_editors.h"
#include "ui/editor/stage_type_dialog.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/buttons.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/tab_controller.h"
#include "ui/kit/theme.h"
#include "ui/models/stage_kind_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int nameMaxLength = 50;
constexpr int descriptionMaxLength = 200;
constexpr int fieldSpacing = 16;
constexpr int pageMargin = 20;

QColor greyText()
{
    return QColor::fromRgba(currentColorScheme().onSurfaceVariant);
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(u"color: %1;"_s.arg(greyText().name()));
    return label;
}

// A titled switch with its note below.
QWidget *switchRow(const QString &title, const QString &noteText, const QString &key,
    SwitchButton **button, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(title, row), 1);
    *button = new SwitchButton(row);
    (*button)->setObjectName(key);
    (*button)->setAccessibleName(title);
    (*button)->setCheckable(true);
    line->addWidget(*button);
    // The inner layout is made without a parent; addLayout() hands it to the column.
    column->addLayout(line);
    column->addWidget(note(noteText, row));
    return row;
}

// The save runs in a frame of its own: the page (and its callback) may be gone by the time
// the store answers.
QCoro::Task<SaveResult> saveThenClose(StageSave onSave, QWidget *context, PipelineStage stage)
{
    // A failing onSave leaves through this await, so the answer "close" is given only after a
    // completed save.
    co_await onSave(context, std::move(stage));
    co_return SaveResult::close;
}

// Wraps the answer in a task, as the scaffold's onSave must return one even when there is nothing
// to wait for.
QCoro::Task<SaveResult> stayOpen()
{
    co_return SaveResult::stayOpen;
}

} // namespace

StageConfigWidget::StageConfigWidget(const PipelineStage *stage, StageSave onSave, StageContext ctx,
    StageSettingsMode mode, QWidget *parent) :
    QWidget(parent),
    m_model(stage, std::move(ctx), mode), m_onSave(std::move(onSave))
{
    setObjectName(u"stage_config"_s);
    m_tabController = new TabController(2, this);
    // Set before indexChanged is connected, so tabChanged() does not run on a half-built page; the
    // stack is put on the same tab by hand below.
    m_tabController->setIndex(m_model.allowedTab(m_model.initialTab()));

    m_tabs = new QStackedWidget;
    m_tabs->setObjectName(u"stage_config_tabs"_s);
    m_tabs->addWidget(buildBasic());
    m_tabs->addWidget(buildSettings());
    m_tabs->setCurrentIndex(m_tabController->index());

    QPointer self(this);
    const bool wide = m_model.ctx().wide;
    ScaffoldOptions options {
        .wide = wide,
        .asDialog = wide,
        .onSave = [self](QWidget *context) -> QCoro::Task<SaveResult> {
            // This lambda is no coroutine itself: it only picks the task to return, so none of its
            // captures are needed once that task is suspended.
            if (!self)
                return stayOpen();
            // The callback is copied and the finished stage handed over here, so the running save
            // needs nothing more from the page.
            return saveThenClose(self->m_onSave, context, self->m_model.finished());
        },
        .showSaveCancel = true,
        .tabs = { u"Basic settings"_s, u"Stage settings"_s },
        .body = m_tabs,
        .tabController = m_tabController,
        .savable = [self] { return self && self->m_model.savable(); },
        .dialogWidth = dialogWidth,
        .tabBarElevation = 0,
        .scrollable = false,
        .dialogMaxHeight = dialogMaxHeight,
        .saveText = u"Save"_s,
        .popOnSave = true,
        .resizeToAvoidBottomInset = false,
    };
    m_scaffold = new AdaptiveScaffold(std::move(options));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);
    // After the frame's tab bar, so the bar has followed an index before it is moved back.
    connect(m_tabController, &TabController::indexChanged, this, &StageConfigWidget::tabChanged);
    // Comes last because it touches the scaffold and the fields made by both build functions.
    refresh();
}

int StageConfigWidget::tabIndex() const
{
    return m_tabController->index();
}

// Makes the fields without deciding which of them show; refresh() does that from the model. Name
// and description only write to the stage, while the switches and the table name also refresh,
// since other parts of the page depend on them.
QWidget *StageConfigWidget::buildBasic()
{
    auto *page = new QWidget;
    page->setObjectName(u"basic_settings"_s);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    layout->setSpacing(fieldSpacing);

    m_name = new OutlinedTextField({ .label = u"Stage name"_s, .maxLength = nameMaxLength }, page);
    m_name->setObjectName(u"stage_name_input"_s);
    m_name->setAccessibleName(u"Stage name"_s);
    // The text is set before the signal is connected, so filling the field does not write back to
    // the stage.
    m_name->setText(m_model.stage().name);
    connect(m_name, &OutlinedTextField::textChanged, this,
        [this](const QString &text) { m_model.stage().name = text; });
    layout->addWidget(m_name);

    m_description = new OutlinedTextField(
        { .label = u"Stage description"_s, .maxLength = descriptionMaxLength }, page);
    m_description->setObjectName(u"stage_desc_input"_s);
    m_description->setAccessibleName(u"Stage description"_s);
    m_description->setText(m_model.stage().description);
    connect(m_description, &OutlinedTextField::textChanged, this,
        [this](const QString &text) { m_model.stage().description = text; });
    layout->addWidget(m_description);

    // This button and the type row below take turns: the button shows while the stage has no
    // config, the row once it has one. Both lead to chooseType().
    m_select = makeButton(u"Select stage type"_s, ButtonVariant::filled, page);
    m_select->setObjectName(u"select_stage_type"_s);
    connect(m_select, &QPushButton::clicked, this, &StageConfigWidget::chooseType);
    layout->addWidget(m_select);

    m_typeRow = new QWidget(page);
    auto *typeLayout = new QHBoxLayout(m_typeRow);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    m_typeText = new QLabel(m_typeRow);
    m_typeText->setObjectName(u"stage_type_text"_s);
    typeLayout->addWidget(m_typeText, 1);
    auto *change = makeButton(u"Change type"_s, ButtonVariant::outlined, m_typeRow);
    change->setObjectName(u"change_stage_type"_s);
    connect(change, &QPushButton::clicked, this, &StageConfigWidget::chooseType);
    typeLayout->addWidget(change);
    layout->addWidget(m_typeRow);

    m_saveAsRow = switchRow(u"Save as"_s,
        u"Save stage output to a new table, which you can use as output source."_s, u"save_as"_s,
        &m_saveAs, page);
    connect(m_saveAs, &QAbstractButton::toggled, this, [this](bool on) {
        // Ignores a toggle that merely repeats the model's state, which would otherwise set it
        // again and start another refresh.
        if (on == m_model.saveAsOn())
            return;
        clearFocus();
        m_model.setSaveAs(on);
        refresh();
    });
    layout->addWidget(m_saveAsRow);

    m_saveAsName = new OutlinedTextField({ .label = u"Table name, must be unique"_s }, page);
    m_saveAsName->setObjectName(u"save_as_name"_s);
    m_saveAsName->setAccessibleName(u"Table name, must be unique"_s);
    connect(m_saveAsName, &OutlinedTextField::textChanged, this, [this](const QString &text) {
        // saveAsOn() has to be tested first, because saveAs is an optional that may be read only
        // while it holds a name. Equal text ends here, so writing the model's own name into the
        // field starts no further refresh.
        if (!m_model.saveAsOn() || *m_model.stage().saveAs == text)
            return;
        m_model.setSaveAsName(text);
        refresh();
    });
    layout->addWidget(m_saveAsName);

    m_applyMainRow = switchRow(u"Apply to Main"_s,
        u"Whether applying stage result to Main table."_s, u"apply_to_main"_s, &m_applyMain, page);
    // Has no check for a repeated state, so it relies on refresh() blocking the switch's signals
    // when it sets the switch from the model.
    connect(m_applyMain, &QAbstractButton::toggled, this, [this](bool on) {
        clearFocus();
        m_model.setApplyMain(on);
        refresh();
    });
    layout->addWidget(m_applyMainRow);
    layout->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"basic_settings_scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    return scroll;
}

// Stacks the hint for a stage without a type and the scroll area for the kind's editor. The hint
// is added first and so is the current page until syncKindEditor() switches.
QWidget *StageConfigWidget::buildSettings()
{
    m_settings = new QStackedWidget;
    m_settings->setObjectName(u"stage_settings"_s);
    m_noKind = new QLabel(u"Select a stage type in basic settings first."_s);
    m_noKind->setObjectName(u"stage_settings_empty"_s);
    m_noKind->setAlignment(Qt::AlignCenter);
    m_noKind->setWordWrap(true);
    m_noKind->setStyleSheet(u"color: %1;"_s.arg(greyText().name()));
    m_settings->addWidget(m_noKind);
    m_kindScroll = new QScrollArea;
    m_kindScroll->setObjectName(u"stage_settings_scroll"_s);
    m_kindScroll->setWidgetResizable(true);
    m_kindScroll->setFrameShape(QFrame::NoFrame);
    m_settings->addWidget(m_kindScroll);
    return m_settings;
}

void StageConfigWidget::tabChanged(int index)
{
    clearFocus();
    const int allowed = m_model.allowedTab(index);
    // The model may send the user back to another tab. If it answers 0 for index 1, setIndex(0)
    // enters this function again with 0, which is allowed and shows that page, so the outer call
    // has nothing left to do.
    if (allowed != index) {
        // The nested change re-syncs.
        m_tabController->setIndex(allowed);
        return;
    }
    m_tabs->setCurrentIndex(index);
    refresh();
}

void StageConfigWidget::chooseType()
{
    QPointer self(this);
    startDetached(selectStageTypeDialog(this, m_model.ctx().wide,
                      [self](std::optional<StageType> type) {
                          // No type means nothing was chosen, and the stage then keeps the type
                          // and config it had.
                          if (self && type)
                              self->typeChosen(*type);
                      }),
        showFailureOn(this));
}

// The order matters: tabChanged() asks the model whether the settings tab is allowed, so the type
// has to be stored before the switch. The refresh in between builds the new editor, so it is in
// place when the tab opens; the tab change refreshes once more and brings in the kind's actions.
void StageConfigWidget::typeChosen(StageType type)
{
    m_model.chooseType(type);
    refresh();
    m_tabController->setIndex(StageConfigModel::settingsTab);
}

// Rebuilds the editor only when the stage holds another config object, so a plain refresh keeps
// the editor and its state.
void StageConfigWidget::syncKindEditor()
{
    const std::shared_ptr<StageConfig> config = m_model.stage().config;
    // The pointers are only compared, never followed. With the same config this still goes on if
    // the editor has vanished; without a config there is nothing to build.
    if (config.get() == m_renderedConfig && (m_kindEditor || !config))
        return;
    m_renderedConfig = config.get();
    if (m_kindEditor) {
        // Taken out first because setWidget() would delete the old editor at once, perhaps while
        // one of its own signals is being handled. The pointer is cleared by hand, since a
        // QPointer becomes null only when the object is really destroyed.
        m_kindScroll->takeWidget();
        m_kindEditor->deleteLater();
        m_kindEditor = nullptr;
    }
    if (!config) {
        m_settings->setCurrentWidget(m_noKind);
        return;
    }
    QPointer self(this);
    // An editor may keep this callback beyond the page's life, as the sort editor does while its
    // sheet is open; it then does nothing.
    const StageRefresh refreshPage = [self] {
        if (self)
            self->refresh();
    };
    QWidget *editor = stageEditor(m_model.stage().type).render(config, m_model.ctx(), refreshPage);
    editor->setProperty("kindKey", m_model.kindKey());
    m_kindEditor = editor;
    m_kindScroll->setWidget(editor);
    m_settings->setCurrentWidget(m_kindScroll);
}

// Sets the page from the model and may be called at any time after construction. It blocks the
// signals of the fields it writes, so the handlers do not take its changes for the user's.
void StageConfigWidget::refresh()
{
    const PipelineStage &stage = m_model.stage();
    const bool hasConfig = m_model.hasConfig();
    m_select->setVisible(!hasConfig);
    m_typeRow->setVisible(hasConfig);
    if (hasConfig)
        m_typeText->setText(u"Type: "_s + QString::fromUtf16(stageKindTexts(stage.type).label));
    m_saveAsRow->setVisible(hasConfig);
    {
        const QSignalBlocker blocker(m_saveAs);
        m_saveAs->setChecked(m_model.saveAsOn());
    }
    const bool saveAsShown = hasConfig && m_model.saveAsOn();
    m_saveAsName->setVisible(saveAsShown);
    // Written only when it differs, so a refresh caused by typing leaves the field being edited
    // alone. saveAsShown also guards the read of the optional.
    if (saveAsShown && m_saveAsName->text() != *stage.saveAs) {
        const QSignalBlocker blocker(m_saveAsName);
        m_saveAsName->setText(*stage.saveAs);
    }
    m_applyMainRow->setVisible(saveAsShown);
    {
        const QSignalBlocker blocker(m_applyMain);
        m_applyMain->setChecked(m_model.applyMain());
    }

    // Runs before the call to resync() so that the call reaches the editor of the present config.
    // The slot is looked up by name, so an editor without one is left as it is; one that has it
    // must not refresh the page from there, or the calls would never end.
    syncKindEditor();
    // A page action may have changed the config behind the editor's back.
    if (m_kindEditor && m_kindEditor->metaObject()->indexOfSlot("resync()") >= 0)
        QMetaObject::invokeMethod(m_kindEditor, "resync");
    m_scaffold->setTabTitleColor(
        StageConfigModel::settingsTab, hasConfig ? QColor() : QColor(0x9E, 0x9E, 0x9E));
    // Stays empty on the basic tab or without a config, and passing the empty list on removes the
    // actions shown before.
    std::vector<ScaffoldAction> actions;
    if (hasConfig && tabIndex() == StageConfigModel::settingsTab) {
        QPointer self(this);
        // The change is applied even if the page has closed, since it concerns the config; only
        // the redraw needs the page. An empty change asks for a redraw alone, as the sort editor's
        // action does.
        const StageUpdate update = [self](const std::function<void()> &change) {
            if (change)
                change();
            if (self)
                self->refresh();
        };
        // Fetched on each refresh, so the actions work on the config the stage holds now and not
        // on that of an earlier type.
        actions = stageEditor(stage.type).actions(stage.config, m_model.ctx(), update);
    }
    m_scaffold->setActions(std::move(actions));
    m_scaffold->refresh();
}

QCoro::Task<void> openStageSettings(QWidget *context, const PipelineStage *stage, StageContext ctx,
    StageSettingsMode mode, StageSave onSave)
{
    // Read before ctx is moved into the page, as pushWidget() needs it afterwards.
    const bool wide = ctx.wide;
    auto *page = new StageConfigWidget(stage, std::move(onSave), std::move(ctx), mode);
    co_await pushWidget(context, wide, page);
}

} // namespace plenwick
