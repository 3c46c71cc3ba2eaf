/*
 * Exercises the stage settings page as a whole: choosing a kind, switching tabs, naming, saving to
 * a side table, saving and cancelling. The fixture opens the page in a navigator, records what its
 * save callback receives and watches the outcome to learn when the page has closed. Tests act
 * through widget keys, then compare the widgets with the page's model, which holds its own version
 * of the stage until a save. Parameterized fixtures repeat a scenario for each listed kind and for
 * three ways of reaching the page. The last fixture swaps in a small editor for the sort kind to
 * count how often the page builds it.
 */
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/stage_context_chain.h"
#include "pipeline/stages/add_column_config.h"
#include "pipeline/stages/filter_config.h"
#include "pipeline/stages/group_config.h"
#include "pipeline/stages/sort_config.h"
#include "pipeline/stages/update_column_config.h"
#include "ui/editor/editor_test_support.h"
#include "ui/editor/sort_widget.h"
#include "ui/editor/stage_config_widget.h"
#include "ui/editor/stage_editors.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/tab_controller.h"
#include "ui/run/run_flow_support.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// A stage settings page in a navigator of its own over the editor's test table; saves are
// recorded.
class StagePage : public testing::Test {
protected:
    // A null stage goes with add mode. A second call in one test replaces the navigator, outcome
    // and page, so pointers taken from the earlier page must not be used afterwards; recorded
    // saves are kept.
    void open(const PipelineStage *stage, StageSettingsMode mode, bool wide = true,
        StageContext *ctx = nullptr)
    {
        navigator = test::makeNavigator(wide ? QSize(1200, 900) : QSize(420, 800));
        // Without a context of its own, a test gets the columns and variables of the test table.
        // The layout flag is set again afterwards because a context passed in carries its own
        // value.
        StageContext context
            = ctx ? *ctx : StageContext(table.columns, wide, nullptr, table.variables);
        context.wide = wide;
        outcome = test::watch(openStageSettings(navigator.get(), stage, context, mode,
            [this](QWidget *, PipelineStage saved) -> QCoro::Task<void> {
                // The explicit this picks the fixture's list, since the parameter of the same name
                // hides it.
                this->saved.push_back(saved);
                co_return;
            }));
        settle();
        page = find<StageConfigWidget>(navigator.get(), u"stage_config"_s);
        ASSERT_TRUE(page);
    }

    void press(const QString &key) { test::pressKey(navigator.get(), key); }
    // The button that opens the kind list has one key before a kind is chosen and another
    // afterwards, so the model decides which to press. The entry in the list is then found by the
    // enum's name.
    void choose(StageType type)
    {
        press(page->model().hasConfig() ? u"change_stage_type"_s : u"select_stage_type"_s);
        press(u"stage_type_"_s + QString::fromLatin1(enumName(type)));
    }
    QPushButton *saveButton() const { return page->scaffold()->saveButton(); }
    SwitchButton *switchOf(const QString &key) const { return find<SwitchButton>(page, key); }
    // A widget that does not exist and one that is hidden both count as not shown. Visibility is
    // judged relative to the page, so it does not depend on whether the windows above it are on
    // screen.
    bool shown(const QString &key) const
    {
        QWidget *widget = find(page, key);
        return widget && widget->isVisibleTo(page);
    }
    // Goes through the tab bar as a user would, so the page may refuse the change; callers check
    // tabIndex() where that matters.
    void selectTab(int index)
    {
        find<QTabBar>(page, u"tab_bar"_s)->setCurrentIndex(index);
        settle();
    }

    test::EditorTable table;
    std::unique_ptr<Navigator> navigator;
    // Its done flag turns true when the page closes, by a save as well as by a cancel.
    std::shared_ptr<test::Outcome> outcome;
    StageConfigWidget *page = nullptr;
    std::vector<PipelineStage> saved;
};

// Builds a new config on each call. Tests use a second call as the expected value when checking
// that an opened stage was not altered.
PipelineStage sortStage()
{
    PipelineStage stage;
    stage.name = u"by score"_s;
    stage.description = u"highest first"_s;
    stage.type = StageType::sort;
    auto config = std::make_shared<SortConfig>();
    config->conditions.push_back(SortBy { u"score"_s, false });
    stage.config = config;
    return stage;
}

// The kind to choose and the name that a stage saved without one should receive.
struct KindName {
    StageType type;
    const char *label;
};

// Adds a parameter to the plain fixture, so its helpers serve both the parameterized and the
// single tests.
class DefaultNames : public StagePage, public testing::WithParamInterface<KindName> {};

TEST_P(DefaultNames, ANewStageSavedWithoutANameIsNamedAfterItsKind)
{
    open(nullptr, StageSettingsMode::add);
    EXPECT_FALSE(saveButton()->isEnabled());
    choose(GetParam().type);
    EXPECT_EQ(page->tabIndex(), 1) << "a chosen kind shows its settings";
    ASSERT_TRUE(page->kindEditor());
    EXPECT_TRUE(page->kindEditor()->isVisibleTo(page));
    EXPECT_FALSE(find(page, u"stage_editor_placeholder"_s)) << "every kind has its own editor";
    // A fresh column has no name, and names no column to update: not savable yet.
    const std::shared_ptr<StageConfig> config = page->model().stage().config;
    // The model's config is shared, so filling the missing field here edits what the page will
    // save. Filter, sort and group match neither cast and are savable as they are.
    if (auto add = std::dynamic_pointer_cast<AddColumnConfig>(config)) {
        EXPECT_FALSE(saveButton()->isEnabled());
        add->column->name = u"total"_s;
    } else if (auto update = std::dynamic_pointer_cast<UpdateColumnConfig>(config)) {
        EXPECT_FALSE(saveButton()->isEnabled());
        // Any existing column will do, as the test is about the stage's name.
        update->updater.column->id = table.columns[0]->id;
    }
    // The fields were set behind the widgets, so the page has to be told to work out again whether
    // Save is allowed.
    page->refresh();
    ASSERT_TRUE(saveButton()->isEnabled());
    press(u"save_button"_s);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, QString::fromLatin1(GetParam().label));
    EXPECT_EQ(saved[0].type, GetParam().type);
    EXPECT_TRUE(outcome->done) << "the page closes after its save";
}

INSTANTIATE_TEST_SUITE_P(StagePage, DefaultNames,
    testing::Values(KindName { StageType::filter, "Filter" }, KindName { StageType::sort, "Sort" },
        KindName { StageType::addColumn, "Add Column" },
        KindName { StageType::updateColumn, "Update Column" },
        KindName { StageType::group, "Group" }),
    [](const testing::TestParamInfo<KindName> &info) {
        // Test names may hold only letters, digits and underscores, so the enum's name is used and
        // not the label, which can contain a space.
        return std::string(enumName(info.param.type));
    });

TEST_F(StagePage, ANewStageOpensOnBasicSettingsAnExistingOneOnStageSettings)
{
    open(nullptr, StageSettingsMode::add);
    EXPECT_EQ(page->tabIndex(), 0);
    EXPECT_TRUE(shown(u"select_stage_type"_s));
    EXPECT_FALSE(shown(u"save_as"_s)) << "no save-as switch without a kind";
    EXPECT_FALSE(saveButton()->isEnabled());
    // The title of the second tab has this colour while there is no kind, and a different one once
    // the opened stage has a kind.
    EXPECT_EQ(page->scaffold()->tabTitleColor(1), QColor(0x9E, 0x9E, 0x9E));

    const PipelineStage stage = sortStage();
    open(&stage, StageSettingsMode::edit);
    EXPECT_EQ(page->tabIndex(), 1);
    EXPECT_TRUE(find(page, u"sort_widget"_s)->isVisibleTo(page));
    EXPECT_EQ(find<OutlinedTextField>(page, u"stage_name_input"_s)->text(), u"by score"_s);
    EXPECT_EQ(find<QLabel>(page, u"stage_type_text"_s)->text(), u"Type: Sort"_s);
    EXPECT_NE(page->scaffold()->tabTitleColor(1), QColor(0x9E, 0x9E, 0x9E));
}

TEST_F(StagePage, StageSettingsCannotBeEnteredBeforeAKindIsChosen)
{
    open(nullptr, StageSettingsMode::add);
    selectTab(1);
    // Both indexes are checked: refusing the change inside the page would not be enough if the bar
    // itself stayed on the second tab.
    EXPECT_EQ(page->tabIndex(), 0);
    EXPECT_EQ(find<QTabBar>(page, u"tab_bar"_s)->currentIndex(), 0);
    EXPECT_TRUE(find(page, u"basic_settings"_s)->isVisibleTo(page));
}

TEST_F(StagePage, ChoosingTheSameKindAgainStartsItsSettingsOver)
{
    const PipelineStage stage = sortStage();
    open(&stage, StageSettingsMode::edit);
    // A QPointer turns null when its widget is destroyed, so it can be tested later without
    // touching a dead object.
    QPointer<QWidget> firstEditor = page->kindEditor();
    selectTab(0);
    choose(StageType::sort);
    auto sort = std::dynamic_pointer_cast<SortConfig>(page->model().stage().config);
    ASSERT_TRUE(sort);
    EXPECT_TRUE(sort->conditions.empty());
    EXPECT_EQ(page->tabIndex(), 1);
    // Gives the event loop a chance to finish deleting the replaced editor before the pointer is
    // tested.
    settle();
    EXPECT_FALSE(firstEditor) << "a new config gets a new editor";
    // The page started over with an empty config of its own, so the stage passed in still equals a
    // newly built one.
    EXPECT_EQ(stage.config->toJson(), sortStage().config->toJson()) << "the pipeline's own";
}

TEST_F(StagePage, SaveAsOffAndOnKeepsApplyToMain)
{
    // Apply to main has three states: unset, true and false. Unset is drawn as on, so the first
    // press stores false, and that choice has to outlive switching save-as off and on.
    open(nullptr, StageSettingsMode::add);
    choose(StageType::filter);
    selectTab(0);
    EXPECT_TRUE(saveButton()->isEnabled());
    EXPECT_FALSE(shown(u"save_as_name"_s));
    press(u"save_as"_s);
    EXPECT_TRUE(shown(u"save_as_name"_s));
    EXPECT_TRUE(shown(u"apply_to_main"_s));
    EXPECT_TRUE(switchOf(u"apply_to_main"_s)->isChecked()) << "none shows as on";
    EXPECT_FALSE(saveButton()->isEnabled()) << "an empty table name";
    test::typeInto(page, u"save_as_name"_s, u"kept"_s);
    EXPECT_TRUE(saveButton()->isEnabled());
    press(u"apply_to_main"_s);
    EXPECT_EQ(page->model().stage().applyMain, false);
    press(u"save_as"_s);
    // Switching off removes the table name altogether, which makes the stage savable again
    // although the apply choice stays stored.
    EXPECT_FALSE(page->model().stage().saveAs);
    EXPECT_EQ(page->model().stage().applyMain, false);
    EXPECT_FALSE(shown(u"apply_to_main"_s));
    EXPECT_TRUE(saveButton()->isEnabled());
    press(u"save_as"_s);
    // Switching on again gives a name that is present but empty, not the earlier "kept". Present
    // and empty blocks Save, while an absent name does not.
    EXPECT_EQ(page->model().stage().saveAs, QString());
    EXPECT_FALSE(switchOf(u"apply_to_main"_s)->isChecked());
    EXPECT_EQ(find<OutlinedTextField>(page, u"save_as_name"_s)->text(), QString());
    EXPECT_FALSE(saveButton()->isEnabled());
}

TEST_F(StagePage, CancelLeavesTheStageAsItWas)
{
    PipelineStage stage = sortStage();
    stage.saveAs = u"side"_s;
    stage.applyMain = false;
    // The snapshot is taken before the page opens, so any edit that leaked into the caller's stage
    // would show up in the final comparison.
    const Json before = stage.toJson();
    open(&stage, StageSettingsMode::edit);
    selectTab(0);
    test::typeInto(page, u"stage_name_input"_s, u"renamed"_s);
    test::typeInto(page, u"stage_desc_input"_s, u"other"_s);
    press(u"apply_to_main"_s);
    test::typeInto(page, u"save_as_name"_s, u"elsewhere"_s);
    // The kind is changed last because that moves the page to the other tab, away from the fields
    // edited above.
    choose(StageType::group);
    press(u"cancel_button"_s);
    EXPECT_TRUE(outcome->done);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(stage.toJson(), before);
}

TEST_F(StagePage, ADismissedTypeSheetChangesNothing)
{
    open(nullptr, StageSettingsMode::add);
    press(u"select_stage_type"_s);
    ASSERT_TRUE(find(navigator.get(), u"stage_type_selector"_s));
    // Popping the navigator closes the sheet without a choice, and the page must then keep both
    // its kind and its tab.
    navigator->pop();
    settle();
    EXPECT_FALSE(page->model().hasConfig());
    EXPECT_EQ(page->tabIndex(), 0);
    const PipelineStage stage = sortStage();
    open(&stage, StageSettingsMode::edit);
    selectTab(0);
    press(u"change_stage_type"_s);
    navigator->pop();
    settle();
    // Choosing a kind moves to the second tab, so staying on the first shows that the dismissal
    // was not taken for a choice. The one sort key shows that the config was not started over.
    EXPECT_EQ(page->tabIndex(), 0);
    EXPECT_EQ(
        std::dynamic_pointer_cast<SortConfig>(page->model().stage().config)->conditions.size(), 1u);
}

TEST_F(StagePage, TypingATableNameKeepsTheFieldAndItsFocusWhileSaveFollows)
{
    open(nullptr, StageSettingsMode::add, false);
    choose(StageType::filter);
    selectTab(0);
    press(u"save_as"_s);
    auto *field = find<OutlinedTextField>(page, u"save_as_name"_s);
    ASSERT_TRUE(field);
    // The text is inserted into this one widget from here on. If the page rebuilt the field on a
    // change, the later lookup would return another pointer and the focus would be lost.
    field->lineEdit()->setFocus();
    EXPECT_FALSE(saveButton()->isEnabled());
    field->lineEdit()->insert(u"t"_s);
    settle();
    EXPECT_EQ(find<OutlinedTextField>(page, u"save_as_name"_s), field);
    EXPECT_TRUE(field->lineEdit()->hasFocus());
    EXPECT_TRUE(saveButton()->isEnabled());
    // Back to an empty name: Save must follow in both directions without the field losing focus.
    field->lineEdit()->backspace();
    settle();
    EXPECT_TRUE(field->lineEdit()->hasFocus());
    EXPECT_FALSE(saveButton()->isEnabled());
    field->lineEdit()->insert(u"ab"_s);
    settle();
    EXPECT_EQ(field->lineEdit()->cursorPosition(), 2);
    EXPECT_EQ(page->model().stage().saveAs, u"ab"_s);
}

TEST_F(StagePage, EnterSavesOnlyWhenSavable)
{
    open(nullptr, StageSettingsMode::add);
    auto *name = find<OutlinedTextField>(page, u"stage_name_input"_s);
    name->lineEdit()->setFocus();
    // Enter has to obey the same condition as the Save button, which is not met while no kind is
    // chosen.
    test::pressKey(name->lineEdit(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(saved.empty()) << "no kind yet";
    choose(StageType::sort);
    // Choosing the kind moved the page to the second tab, and the name field is on the first. The
    // same field pointer is used again, so the field must survive that choice.
    find<QTabBar>(page, u"tab_bar"_s)->setCurrentIndex(0);
    settle();
    name->lineEdit()->setFocus();
    test::pressKey(name->lineEdit(), Qt::Key_Return);
    settle();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, u"Sort"_s);
}

TEST_F(StagePage, EscapeCancelsTheDialog)
{
    const PipelineStage stage = sortStage();
    open(&stage, StageSettingsMode::edit);
    test::pressKey(page, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(outcome->done);
    EXPECT_TRUE(saved.empty());
}

TEST_F(StagePage, TheNameFieldsHoldTheirLimitsWhileTyping)
{
    open(nullptr, StageSettingsMode::add);
    auto *name = find<OutlinedTextField>(page, u"stage_name_input"_s);
    // 70 characters go in and 50 arrive in the model; below, 250 become 200. The model is read
    // without settling, so it has to follow the field at once.
    name->lineEdit()->insert(QString(70, u'n'));
    EXPECT_EQ(page->model().stage().name.size(), 50);
    auto *description = find<OutlinedTextField>(page, u"stage_desc_input"_s);
    description->lineEdit()->insert(QString(250, u'd'));
    EXPECT_EQ(page->model().stage().description.size(), 200);
}

// The three ways the page opens on a pipeline whose first stage saves "g": "Add stage" (the
// main context), editing the second stage (its own context) and adding below the first.
struct StageConfigWidgetNameCase {
    // The name becomes the test's suffix, and the mode selects the branch that prepares the
    // context.
    const char *name;
    int mode;
};

class MendedNames : public StagePage,
                    public testing::WithParamInterface<StageConfigWidgetNameCase> {
protected:
    PipelineDetail detail;
    // Builds two filter stages: the first saves to "g" without applying to the main table, the
    // second has no side table.
    void SetUp() override
    {
        detail.input.columns = table.columns;
        detail.input.variables = table.variables;
        PipelineStage first;
        first.type = StageType::filter;
        first.config = std::make_shared<FilterConfig>();
        first.saveAs = u"g"_s;
        first.applyMain = false;
        PipelineStage second = first;
        second.saveAs.reset();
        second.applyMain.reset();
        // Copying the first stage also copied its config pointer, so the second needs a config of
        // its own or both would share one.
        second.config = std::make_shared<FilterConfig>();
        detail.stages = { first, second };
    }
};

TEST_P(MendedNames, AnEarlierSideTableAndTheMainTableAreRefused)
{
    // Has to run first: besides returning the main context, it fills in the contexts of the
    // stages, which two of the branches below dereference.
    StageContext main = deriveStageContexts(detail, true, nullptr);
    StageContext ctx;
    const PipelineStage *edited = nullptr;
    switch (GetParam().mode) {
    case 0:
        ctx = main;
        break;
    case 1:
        ctx = *detail.stages[1].ctx;
        edited = &detail.stages[1];
        break;
    default:
        // Starts from the first stage and its own context, so that the name "g" it saves is
        // already taken for a stage added below it.
        ctx = contextBelow(detail.stages[0], *detail.stages[0].ctx);
        break;
    }
    open(edited, edited ? StageSettingsMode::edit : StageSettingsMode::add, true, &ctx);
    if (!edited)
        choose(StageType::filter);
    // Needed in all three cases, since both choosing a kind and opening an existing stage land on
    // the second tab.
    selectTab(0);
    press(u"save_as"_s);
    // "g" belongs to the earlier stage and "__MAIN_TABLE__" to the main table, so both are
    // refused; "h" is free. Switching apply to main must not change the answer, and the second
    // press restores the switch for the next name.
    for (const auto &[name, savable] : std::vector<std::pair<QString, bool>> {
             { u"g"_s, false }, { u"__MAIN_TABLE__"_s, false }, { u"h"_s, true } }) {
        test::typeInto(page, u"save_as_name"_s, name);
        EXPECT_EQ(saveButton()->isEnabled(), savable) << name.toStdString();
        press(u"apply_to_main"_s);
        EXPECT_EQ(saveButton()->isEnabled(), savable) << name.toStdString() << " not applied";
        press(u"apply_to_main"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(StagePage, MendedNames,
    testing::Values(StageConfigWidgetNameCase { "addStage", 0 },
        StageConfigWidgetNameCase { "editStage", 1 }, StageConfigWidgetNameCase { "addBelow", 2 }),
    [](const testing::TestParamInfo<StageConfigWidgetNameCase> &info) {
        return std::string(info.param.name);
    });

// A kind editor entered in the lookup for one test: a field that names a sort key (an
// unknown column makes the stage invalid) and an action that clears the keys.
class KindEditor : public StagePage {
protected:
    // The editor lookup outlives the test, so this replacement affects every page opened until
    // TearDown puts the regular sort editor back.
    void SetUp() override
    {
        setStageEditor(StageType::sort,
            {
                .render =
                    [this](std::shared_ptr<StageConfig> config, const StageContext &,
                        StageRefresh refresh) {
                        // Counts how often the page builds the editor, which tells a rebuild from
                        // a mere refresh.
                        ++renders;
                        auto *field = new QLineEdit;
                        field->setObjectName(u"test_kind_input"_s);
                        auto sort = std::static_pointer_cast<SortConfig>(config);
                        // The field is also the connection's context, so the connection ends with
                        // it. The config and the refresh callback are captured by value because
                        // they are used long after this function has returned.
                        QObject::connect(field, &QLineEdit::textChanged, field,
                            [sort, refresh](const QString &text) {
                                // Whatever is typed replaces all keys with a single one, so any
                                // change of text leaves exactly one condition.
                                sort->conditions = { SortBy { text, true } };
                                refresh();
                            });
                        return static_cast<QWidget *>(field);
                    },
                .actions =
                    [this](std::shared_ptr<StageConfig> config, const StageContext &,
                        StageUpdate update) {
                        ++actionCalls;
                        auto sort = std::static_pointer_cast<SortConfig>(config);
                        // The label carries the number of keys and is also the key by which tests
                        // find the button, so a stale action list would show the old number.
                        const QString label = u"Clear %1 keys"_s.arg(sort->conditions.size());
                        // The change is handed to update and not made directly, which lets the
                        // page refresh its Save button and actions once the keys are cleared.
                        return std::vector<ScaffoldAction> { { label,
                            [sort, update](
                                QWidget *) { update([sort] { sort->conditions.clear(); }); } } };
                    },
            });
    }
    // Without this, later tests in the same process would get the test editor for sort stages.
    void TearDown() override { setStageEditor(StageType::sort, sortStageEditor()); }

    int renders = 0;
    int actionCalls = 0;
};

TEST_F(KindEditor, TheSameEditorFollowsRefreshesAndUpdates)
{
    open(nullptr, StageSettingsMode::add);
    choose(StageType::sort);
    EXPECT_EQ(renders, 1);
    auto *field = find<QLineEdit>(page, u"test_kind_input"_s);
    ASSERT_TRUE(field);
    EXPECT_TRUE(find(page, u"Clear 0 keys"_s));
    field->setFocus();
    // The text goes in as one insert and names no column of the table. The stage turns invalid,
    // yet the editor must keep its widget and focus and not be built again.
    field->insert(u"nowhere"_s);
    settle();
    EXPECT_EQ(find<QLineEdit>(page, u"test_kind_input"_s), field);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(renders, 1);
    EXPECT_FALSE(saveButton()->isEnabled());
    EXPECT_TRUE(find(page, u"Clear 1 keys"_s)) << "the actions are asked again";
    // Clearing leaves an empty sort stage, which is savable, and the label falls from 1 back to 0
    // while the build count stays at 1.
    press(u"Clear 1 keys"_s);
    EXPECT_TRUE(saveButton()->isEnabled());
    EXPECT_TRUE(find(page, u"Clear 0 keys"_s));
    EXPECT_EQ(renders, 1);

    selectTab(0);
    EXPECT_FALSE(find(page, u"Clear 0 keys"_s)) << "actions only on Stage settings";
    // The raw pointer cannot tell whether the widget still exists, so a guarded one is taken
    // before the kind changes and the editor is dropped.
    QPointer<QLineEdit> old(field);
    choose(StageType::addColumn);
    settle();
    EXPECT_FALSE(old);
    EXPECT_TRUE(find(page, u"add_column_widget"_s)) << "the new kind's own editor";
    choose(StageType::sort);
    // Returning to sort does not bring back the earlier widget: a new config means a second build.
    EXPECT_EQ(renders, 2);
}

} // namespace
} // namespace plenwick
