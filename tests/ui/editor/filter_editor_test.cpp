/*
 * Exercises the filter editor in its two settings: as the page of a filter stage, with sheets for
 * single conditions and pages for nested groups, and as a widget embedded in a form, where
 * conditionEditor() offers the additions. FilterPage opens a stage and works it through press(),
 * action() and typeInto(), then compares root(), the page's working copy, with the tiles shown. A
 * condition sheet changes that copy when it is saved, while a nested group's page changes it at
 * once. Lookups go through top(), the page or sheet in front, so what was opened or closed before
 * decides what is found.
 */
#include "pipeline/stages/filter_config.h"
#include "pipeline/stages/filter_test_support.h"
#include "ui/editor/condition_editor.h"
#include "ui/editor/filter_widget.h"
#include "ui/editor/stage_kind_page.h"
#include "ui/editor/value_field.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/dropdown_field.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/switch_button.h"
#include "ui/models/filter_leaf_model.h"
#include "ui/run/run_flow_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using filter_test::groupOf;
using filter_test::leaf;
using test::find;
using test::settle;

// The children go under one top group joined by `op`. A nested group is therefore passed as one of
// the children.
PipelineStage filterStage(std::vector<FilterCondition> children, const QString &op = u"AND"_s)
{
    PipelineStage stage;
    stage.name = u"keep"_s;
    stage.type = StageType::filter;
    auto config = std::make_shared<FilterConfig>();
    config->condition = groupOf(op, std::move(children));
    stage.config = config;
    return stage;
}

// The parameter is true for the wide layout and false for the narrow one.
class FilterPage : public test::StageKindPage, public testing::TestWithParam<bool> {
protected:
    void openFilter(std::vector<FilterCondition> children)
    {
        // open() gets the stage's address, so the stage is a member and lives on after this method
        // returns.
        stage = filterStage(std::move(children));
        open(&stage, StageSettingsMode::edit, GetParam());
        ASSERT_TRUE(page);
    }
    FilterCondition &root() const
    {
        // Goes through the page's model and not through the fixture's `stage`, so it shows edits
        // before the page is saved. The unchecked cast holds because the fixture opens filter
        // stages only.
        return std::static_pointer_cast<FilterConfig>(page->model().stage().config)->condition;
    }
    ListTile *tile(const QString &key) const { return find<ListTile>(top(), key); }
    OutlinedTextField *valueText() const
    {
        return find<OutlinedTextField>(top(), u"condition_value"_s);
    }

    PipelineStage stage;
};

// The editor's table: score (number, "DLQjOK"), Name (text, "nm"), Birthday (date, "bd");
// variables limit (number, "a1") and region (text, "x").
struct TileRow {
    const char *key;
    const char *title;
    const char *subtitle;
    bool titleRed;
    bool subtitleRed;
};

TEST_P(FilterPage, TilesSayWhatEachChildTestsAndDeletingTheInvalidOnesEnablesSave)
{
    // The two leaves ending in true, true take their value as the id of a variable: x is found and
    // shown as region, while "gone" matches none and becomes "Column not found".
    openFilter({ leaf(u"nm"_s, Operator::textContains, u"ab"_s),
        leaf(u"DLQjOK"_s, Operator::numLt, u"-0.5"_s),
        leaf(u"bd"_s, Operator::dateIsBefore, u"TODAY()"_s),
        leaf(u"nm"_s, Operator::textEqual, u"x"_s, true, true),
        leaf(u"nm"_s, Operator::textEqual, u"gone"_s, true, true),
        leaf(u"gone"_s, Operator::textEqual, u"a"_s),
        leaf(u"DLQjOK"_s, Operator::textEqual, u"a"_s),
        groupOf(u"OR"_s, { leaf(u"DLQjOK"_s, Operator::numEq, u"1,5"_s) }) });
    // A missing column reddens title and subtitle, while an unknown variable or an operator of the
    // wrong type reddens the subtitle alone. The group in the last row is red because of its
    // child, whose `1,5` is not a plain decimal number.
    const TileRow rows[] = {
        { "condition_0", "Name", "contains ab", false, false },
        { "condition_1", "score", "< -0.5", false, false },
        { "condition_2", "Birthday", "is before TODAY()", false, false },
        { "condition_3", "Name", "is region", false, false },
        { "condition_4", "Name", "is Column not found", false, true },
        { "condition_5", "Column not found", "Invalid operator", true, true },
        { "condition_6", "score", "Invalid operator", false, true },
        { "condition_group_7", "Condition group", "", true, false },
    };
    for (const TileRow &row : rows) {
        ListTile *entry = tile(QString::fromLatin1(row.key));
        ASSERT_TRUE(entry) << row.key;
        EXPECT_EQ(entry->title(), QString::fromUtf8(row.title)) << row.key;
        EXPECT_EQ(entry->subtitle(), QString::fromUtf8(row.subtitle)) << row.key;
        EXPECT_EQ(entry->titleRed(), row.titleRed) << row.key;
        EXPECT_EQ(entry->subtitleRed(), row.subtitleRed) << row.key;
    }
    EXPECT_TRUE(shown(u"filter_op_row"_s));
    EXPECT_FALSE(pageSave()->isEnabled());
    // Deleted from the highest index down, since the keys carry the position: with 5 removed
    // first, the old 6 would have become 5.
    press(u"condition_delete_7"_s);
    press(u"condition_delete_6"_s);
    press(u"condition_delete_5"_s);
    EXPECT_FALSE(pageSave()->isEnabled());
    press(u"condition_delete_4"_s);
    EXPECT_TRUE(pageSave()->isEnabled()) << "the last invalid child gone, Save follows at once";
    EXPECT_EQ(root().conditions.size(), 4u);
}

TEST_P(FilterPage, ANumberLeafDropsLettersAndTakesOnlyAPlainDecimal)
{
    openFilter({});
    // An empty group has nothing to join, so the choice between AND and OR is not shown.
    EXPECT_FALSE(shown(u"filter_op_row"_s));
    EXPECT_EQ(shown(u"filter_hint"_s), !GetParam()) << "the hint shows only when narrow";
    action(u"Add condition"_s);
    ASSERT_EQ(top()->findChild<QWidget *>(u"condition_sheet"_s) != nullptr, true);
    EXPECT_FALSE(sheetSave()->isEnabled());
    // The operators depend on the type of the column, so there is no list of them until a column
    // is chosen.
    EXPECT_FALSE(shown(u"condition_operator"_s));
    chooseColumn(u"condition_column"_s, u"score"_s);
    auto *operators = find<DropdownField>(top(), u"condition_operator"_s);
    EXPECT_EQ(operators->items(),
        (QStringList {
            u"="_s, u"≠"_s, u"<"_s, u">"_s, u"≤"_s, u"≥"_s, u"is blank"_s, u"is not blank"_s }));
    EXPECT_EQ(operators->currentText(), u"="_s);
    EXPECT_FALSE(shown(u"condition_case_sensitive"_s));
    EXPECT_TRUE(shown(u"condition_use_var"_s));
    ASSERT_TRUE(valueText());
    EXPECT_EQ(valueText()->errorText(), FilterLeafModel::emptyValueError)
        << "the error shows before the first keystroke";
    QPointer<OutlinedTextField> field = valueText();
    // Two checks follow each other: letters never get into the field, while a comma does and is
    // then refused as a number. So `ab-1,5` is left as `-1,5` with an error.
    typeInto(u"condition_value"_s, u"ab-1,5"_s);
    EXPECT_EQ(valueText(), field) << "the sheet re-syncs the field in place";
    EXPECT_TRUE(field->lineEdit()->hasFocus());
    EXPECT_EQ(valueText()->text(), u"-1,5"_s);
    EXPECT_EQ(valueText()->errorText(), FilterLeafModel::numberError);
    EXPECT_FALSE(sheetSave()->isEnabled());
    // With true as its last argument typeInto() replaces the text in the field, so the entries do
    // not pile up and each is judged alone.
    for (const QString &refused : { u"1;2"_s, u"10/2"_s, u"-"_s, u"="_s }) {
        typeInto(u"condition_value"_s, refused, true);
        EXPECT_FALSE(sheetSave()->isEnabled()) << refused.toStdString();
    }
    for (const QString &taken : { u"5"_s, u"-0.5"_s, u"1."_s }) {
        typeInto(u"condition_value"_s, taken, true);
        EXPECT_TRUE(sheetSave()->isEnabled()) << taken.toStdString();
        EXPECT_EQ(valueText()->errorText(), u""_s);
    }
    // Index 2 is `<` in the list checked above. Going from one number operator to another keeps
    // the value already typed.
    chooseIn(u"condition_operator"_s, 2);
    press(u"save_button"_s);
    ASSERT_EQ(root().conditions.size(), 1u);
    EXPECT_EQ(root().conditions[0].operator_, Operator::numLt);
    // The text is stored as typed, with its trailing point, and not turned into a number first.
    EXPECT_EQ(root().conditions[0].value, u"1."_s);
    EXPECT_EQ(tile(u"condition_0"_s)->subtitle(), u"< 1."_s);
    EXPECT_TRUE(pageSave()->isEnabled());
}

TEST_P(FilterPage, ACaseFlagHiddenByANumberColumnIsStoredOn)
{
    openFilter({});
    action(u"Add condition"_s);
    chooseColumn(u"condition_column"_s, u"Name"_s);
    ASSERT_TRUE(shown(u"condition_case_sensitive"_s));
    find<SwitchButton>(top(), u"condition_case_sensitive"_s)->click();
    settle();
    // The number column hides the switch that was clicked under Name. The leaf is saved while it
    // is hidden and must then have the flag set.
    chooseColumn(u"condition_column"_s, u"score"_s);
    EXPECT_FALSE(shown(u"condition_case_sensitive"_s));
    typeInto(u"condition_value"_s, u"5"_s);
    press(u"save_button"_s);
    ASSERT_EQ(root().conditions.size(), 1u);
    EXPECT_EQ(root().conditions[0].operator_, Operator::numEq);
    EXPECT_TRUE(root().conditions[0].caseSensitive);
}

TEST_P(FilterPage, UseVariableEmptiesTheValueAndListsVariablesOfTheColumnsType)
{
    openFilter({});
    action(u"Add condition"_s);
    chooseColumn(u"condition_column"_s, u"Name"_s);
    typeInto(u"condition_value"_s, u"abc"_s);
    find<SwitchButton>(top(), u"condition_use_var"_s)->click();
    settle();
    EXPECT_FALSE(valueText());
    auto *variables = find<DropdownField>(top(), u"condition_variable"_s);
    ASSERT_TRUE(variables);
    // The table's other variable, limit, is a number and does not fit a text column, so it is not
    // offered.
    EXPECT_EQ(variables->items(), QStringList { u"region"_s });
    EXPECT_EQ(variables->currentIndex(), -1) << "the value was cleared";
    EXPECT_FALSE(sheetSave()->isEnabled());
    chooseIn(u"condition_variable"_s, 0);
    EXPECT_TRUE(sheetSave()->isEnabled());
    find<SwitchButton>(top(), u"condition_use_var"_s)->click();
    settle();
    ASSERT_TRUE(valueText());
    EXPECT_EQ(valueText()->text(), u""_s) << "turning it off empties the value too";
    // Turning the switch off emptied the value, so the variable has to be chosen a second time
    // before Save.
    find<SwitchButton>(top(), u"condition_use_var"_s)->click();
    settle();
    chooseIn(u"condition_variable"_s, 0);
    press(u"save_button"_s);
    ASSERT_EQ(root().conditions.size(), 1u);
    EXPECT_TRUE(root().conditions[0].useVar);
    // The leaf stores the variable's id, x, and the tile turns it into the name region. The
    // operator was not touched, so "contains" in the tile is what a text column starts with.
    EXPECT_EQ(root().conditions[0].value, u"x"_s);
    EXPECT_EQ(tile(u"condition_0"_s)->subtitle(), u"contains region"_s);
}

TEST_P(FilterPage, ColumnChangesKeepOrResetByTypeAndCancelLeavesTheLeaf)
{
    openFilter({ leaf(u"nm"_s, Operator::textEndsWith, u"ab"_s),
        leaf(u"nm"_s, Operator::textPatternMatch, u"^a"_s) });
    press(u"condition_1"_s);
    EXPECT_TRUE(shown(u"condition_pattern_note"_s));
    // The sheet has to go before the next press, since lookups see only what is in front.
    press(u"cancel_button"_s);
    press(u"condition_0"_s);
    EXPECT_FALSE(shown(u"condition_pattern_note"_s));
    // A column of another type resets the operator and the value.
    chooseColumn(u"condition_column"_s, u"Birthday"_s);
    EXPECT_EQ(find<DropdownField>(top(), u"condition_operator"_s)->currentText(), u"is"_s);
    EXPECT_TRUE(find(top(), u"date_filter"_s)) << "a date column edits a date value";
    EXPECT_FALSE(valueText());
    press(u"cancel_button"_s);
    // The whole leaf is compared: the sheet had already changed column, operator and value, but on
    // its own copy, which Cancel throws away.
    EXPECT_EQ(root().conditions[0], leaf(u"nm"_s, Operator::textEndsWith, u"ab"_s));
    EXPECT_EQ(tile(u"condition_0"_s)->subtitle(), u"ends with ab"_s);
    EXPECT_EQ(find<QWidget>(top(), u"filter_op_row"_s)->isVisibleTo(top()), true);
}

TEST_P(FilterPage, ANestedGroupIsEditedInPlaceOnItsOwnPage)
{
    openFilter({ groupOf(u"OR"_s, { leaf(u"nm"_s, Operator::textEqual, u"a"_s) }) });
    press(u"condition_group_0"_s);
    ASSERT_EQ(top()->objectName(), u"condition_group_page"_s);
    EXPECT_EQ(shown(u"back_button"_s), !GetParam());
    EXPECT_EQ(tile(u"condition_0"_s)->title(), u"Name"_s);
    action(u"Add condition"_s);
    chooseColumn(u"condition_column"_s, u"Name"_s);
    typeInto(u"condition_value"_s, u"b"_s);
    press(u"save_button"_s);
    ASSERT_EQ(top()->objectName(), u"condition_group_page"_s);
    // Counted while the nested page is still open, so the new leaf went into the working copy
    // without waiting for that page to close.
    EXPECT_EQ(root().conditions[0].conditions.size(), 2u) << "in the working copy at once";
    EXPECT_TRUE(shown(u"filter_op_row"_s));
    EXPECT_TRUE(find<QWidget>(top(), u"filter_op_or"_s)->property("checked").toBool());
    if (GetParam()) {
        press(u"cancel_button"_s);
    } else {
        // Escape is the way out tried in the narrow layout. It is sent straight to the nested
        // page's scaffold and so does not depend on which widget has the focus.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(top()->findChild<AdaptiveScaffold *>(), &escape);
        settle();
    }
    EXPECT_EQ(top(), page) << "Cancel and Escape close the nested page";
    EXPECT_EQ(root().conditions[0].conditions.size(), 2u) << "its Cancel keeps its edits";
}

TEST_P(FilterPage, AddConditionGroupAppendsTheGroupHoweverItsPageCloses)
{
    openFilter({});
    action(u"Add condition group"_s);
    ASSERT_EQ(top()->objectName(), u"condition_group_page"_s);
    EXPECT_TRUE(root().conditions.empty()) << "attached only when its page closes";
    // The two layouts offer different buttons for leaving the page: Cancel when wide, Back when
    // narrow. Both attach the group.
    press(GetParam() ? u"cancel_button"_s : u"back_button"_s);
    ASSERT_EQ(root().conditions.size(), 1u);
    EXPECT_TRUE(root().conditions[0].group);
    EXPECT_EQ(tile(u"condition_group_0"_s)->title(), u"Condition group"_s);
    EXPECT_TRUE(pageSave()->isEnabled()) << "an empty group is valid";
    if (GetParam()) {
        // A tap outside the dialog closes it as well.
        action(u"Add condition group"_s);
        ASSERT_EQ(top()->objectName(), u"condition_group_page"_s);
        // The corner at 5, 5 is left free by the wide layout's dialog. This tap attaches a second
        // group, hence the count of two.
        test::tapAt(navigator.get(), { 5, 5 });
        settle();
        EXPECT_EQ(root().conditions.size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, FilterPage, testing::Values(true, false),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "wide" : "narrow"; });

// A form holding an embedded filter editor, as the update-column editor does.
TEST(ConditionEditor, ClosesThenOpensTheChosenAddition)
{
    test::EditorTable table;
    auto navigator = test::makeNavigator(QSize(420, 800));
    auto group = std::make_shared<FilterCondition>(true);
    StageContext ctx(table.columns, false, nullptr, table.variables);
    auto *host = new QWidget;
    host->setObjectName(u"host_form"_s);
    auto *layout = new QVBoxLayout(host);
    int refreshed = 0;
    // The shared pointer and the raw pointer name the same group here, because the widget edits
    // the top of its tree and not a group nested in it.
    auto *filter = new FilterWidget(
        group, group.get(), ctx, { .embedded = true, .refresh = [&refreshed] { ++refreshed; } });
    layout->addWidget(filter);
    pushWidget(navigator.get(), false, host);
    settle();
    EXPECT_FALSE(filter->findChild<QScrollArea *>()) << "embedded: no scrolling of its own";
    EXPECT_FALSE(find(filter, u"filter_hint"_s)->isVisibleTo(filter));

    int updates = 0;
    // The change runs before resync(), so the filter shows the new state. The counter goes up even
    // for a call without a change, and the QPointer skips the refresh if the filter has been
    // deleted by then.
    const StageUpdate update
        = [&updates, filter = QPointer(filter)](const std::function<void()> &change) {
              if (change)
                  change();
              ++updates;
              if (filter)
                  filter->resync();
          };
    // watch() lets the coroutine run without the test waiting for its end, so the buttons of the
    // open sheet can be pressed. `done` tells when it has finished.
    auto outcome = test::watch(conditionEditor(host, ctx, group, group.get(), update));
    settle();
    ASSERT_TRUE(find(navigator->topContent(), u"condition_editor"_s));
    test::pressKey(navigator.get(), u"add_condition"_s);
    // The coroutine ends with the choice and not with the edit: it is already done while the sheet
    // for the new condition is still open.
    EXPECT_TRUE(outcome->done) << "the sheet closed first";
    ASSERT_TRUE(find(navigator->topContent(), u"condition_sheet"_s));
    test::pressKey(navigator.get(), u"cancel_button"_s);
    EXPECT_TRUE(group->conditions.empty()) << "a cancelled leaf adds nothing";

    // The first round ended with its choice, so the group needs a new call.
    outcome = test::watch(conditionEditor(host, ctx, group, group.get(), update));
    settle();
    test::pressKey(navigator.get(), u"add_condition_group"_s);
    ASSERT_EQ(navigator->topContent()->objectName(), u"condition_group_page"_s);
    test::pressKey(navigator.get(), u"back_button"_s);
    ASSERT_EQ(group->conditions.size(), 1u);
    // One update over both rounds: the cancelled condition caused none, and the group caused one
    // when its page closed.
    EXPECT_EQ(updates, 1);
    // The tile is there because that update ran resync() on the embedded filter.
    ASSERT_TRUE(find<ListTile>(filter, u"condition_group_0"_s));
}

} // namespace
} // namespace plenwick
