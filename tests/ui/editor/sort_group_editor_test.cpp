/*
 * Runs the sort and group settings pages against one test table, every case once in a wide and
 * once in a narrow layout. A test fills a config, opens the page on it through the fixture, then
 * drives the page and its sheets by widget keys and column titles. Results are read in two places:
 * the texts and enabled states on screen, and the config inside the page's model. That model is
 * separate from the config handed in, so a test can also check that the original stays as it was.
 * A sheet has its own Save, distinct from the page's, and its edits reach the page's config when
 * that button is pressed.
 */
#include "pipeline/stages/group_config.h"
#include "pipeline/stages/sort_config.h"
#include "ui/editor/stage_kind_page.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/dropdown_field.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/outlined_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// The editor's table: score (number, "DLQjOK"), Name (text, "nm"), Birthday (date, "bd").
class KindPages : public test::StageKindPage, public testing::TestWithParam<bool> {
protected:
    // Keeps the config in the fixture's sort as well as in the stage, so a test can compare the
    // untouched original with what sortCopy() returns. The stage is a member because open() takes
    // its address, which must stay valid while the test runs. A failed ASSERT_TRUE leaves this
    // helper, not the calling test.
    void openSort(std::vector<SortBy> keys)
    {
        stage = {};
        stage.type = StageType::sort;
        sort = std::make_shared<SortConfig>();
        sort->conditions = std::move(keys);
        stage.config = sort;
        open(&stage, StageSettingsMode::edit, GetParam());
        ASSERT_TRUE(page);
    }
    // Takes a ready config, since the group tests need columns and aggregations in place before
    // the page is built.
    void openGroup(std::shared_ptr<GroupConfig> config)
    {
        stage = {};
        stage.type = StageType::group;
        stage.config = config;
        open(&stage, StageSettingsMode::edit, GetParam());
        ASSERT_TRUE(page);
    }
    // Returns the page's live config, not a snapshot. The static cast does no type check, so call
    // this only while the page's stage is a sort.
    std::shared_ptr<SortConfig> sortCopy() const
    {
        return std::static_pointer_cast<SortConfig>(page->model().stage().config);
    }
    // The same unchecked cast for group stages. Writing through the result changes the page's
    // model directly, without telling its widgets; one test below relies on that.
    std::shared_ptr<GroupConfig> groupCopy() const
    {
        return std::static_pointer_cast<GroupConfig>(page->model().stage().config);
    }
    ListTile *tile(const QString &key) const { return find<ListTile>(top(), key); }
    // The page's actions as the wide row or the narrow "+" names them.
    QStringList actions() const
    {
        // In the wide layout the labels are gathered in a fixed order, so the result can be
        // compared with an ordered list. In the narrow one they come from the floating button's
        // object name, where they are joined by '/'. A missing or hidden button gives an empty
        // list.
        QStringList labels;
        for (const QString &label : { u"Add group column"_s, u"Add aggregation"_s }) {
            if (GetParam() ? shown(label) : false)
                labels.append(label);
        }
        if (!GetParam()) {
            QPushButton *plus = page->scaffold()->floatingButton();
            if (plus && plus->isVisibleTo(page))
                labels = plus->objectName().split(u'/');
        }
        return labels;
    }

    PipelineStage stage;
    std::shared_ptr<SortConfig> sort;
};

TEST_P(KindPages, SortTilesNameTheDirectionOfEachType)
{
    // The position of a key is the number in its tile's key, so "gone", which matches no column,
    // becomes sort_key_3. The flag is true for ascending: text true reads "A -> Z", number false
    // reads "9 -> 1", date true reads "1 -> 9".
    openSort({ { u"nm"_s, true }, { u"DLQjOK"_s, false }, { u"bd"_s, true }, { u"gone"_s, true } });
    const std::pair<const char *, const char *> texts[] = { { "Name", "A -> Z" },
        { "score", "9 -> 1" }, { "Birthday", "1 -> 9" }, { "Column not found", "Unknown" } };
    for (int i = 0; i < 4; ++i) {
        ListTile *entry = tile(u"sort_key_"_s + QString::number(i));
        ASSERT_TRUE(entry) << i;
        EXPECT_EQ(entry->title(), QString::fromUtf8(texts[i].first));
        EXPECT_EQ(entry->subtitle(), QString::fromUtf8(texts[i].second));
        EXPECT_EQ(entry->titleRed(), i == 3);
    }
    // The key on a missing column is what blocks the page's Save; the same button is enabled once
    // that key is deleted below.
    EXPECT_FALSE(pageSave()->isEnabled());
    // A key whose column is gone: no "Order" until a column is chosen, yet savable.
    press(u"sort_key_3"_s);
    EXPECT_FALSE(shown(u"sort_order"_s));
    EXPECT_TRUE(sheetSave()->isEnabled());
    // Cancelling leaves the broken key in place, so the delete that follows is what makes the page
    // savable.
    press(u"cancel_button"_s);
    press(u"sort_key_delete_3"_s);
    EXPECT_TRUE(pageSave()->isEnabled()) << "Save follows the delete at once";
    // Another type keeps the direction under its own labels.
    press(u"sort_key_1"_s);
    // Key 1 was score, descending. Moving it to a text column keeps the false flag, so "9 -> 1"
    // turns into "Z -> A" and not into the first item of the new list.
    chooseColumn(u"sort_column"_s, u"Name"_s);
    auto *order = find<DropdownField>(top(), u"sort_order"_s);
    EXPECT_EQ(order->items(), (QStringList { u"A -> Z"_s, u"Z -> A"_s }));
    EXPECT_EQ(order->currentText(), u"Z -> A"_s);
    press(u"save_button"_s);
    EXPECT_EQ(sortCopy()->conditions[1], (SortBy { u"nm"_s, false }));
    EXPECT_EQ(tile(u"sort_key_1"_s)->subtitle(), u"Z -> A"_s);
    EXPECT_EQ(sort->conditions[1], (SortBy { u"DLQjOK"_s, false })) << "the pipeline's stage stays";
}

TEST_P(KindPages, SortAddConditionAppendsOnlyOnSave)
{
    openSort({});
    EXPECT_TRUE(shown(u"sort_hint"_s));
    // A new condition starts without a column, so its sheet cannot be saved, and cancelling must
    // not leave a half-filled key behind.
    action(u"Add condition"_s);
    EXPECT_FALSE(sheetSave()->isEnabled());
    press(u"cancel_button"_s);
    EXPECT_TRUE(sortCopy()->conditions.empty());
    action(u"Add condition"_s);
    chooseColumn(u"sort_column"_s, u"score"_s);
    EXPECT_EQ(find<DropdownField>(top(), u"sort_order"_s)->items(),
        (QStringList { u"1 -> 9"_s, u"9 -> 1"_s }));
    // Index 1 of the number labels is "9 -> 1", which is stored as false in the saved key.
    chooseIn(u"sort_order"_s, 1);
    press(u"save_button"_s);
    // Fatal on purpose: the next line indexes the first element, which would be undefined on an
    // empty vector.
    ASSERT_EQ(sortCopy()->conditions.size(), 1u);
    EXPECT_EQ(sortCopy()->conditions[0], (SortBy { u"DLQjOK"_s, false }));
    EXPECT_FALSE(shown(u"sort_hint"_s));
    press(u"sort_key_delete_0"_s);
    EXPECT_TRUE(shown(u"sort_hint"_s));
    EXPECT_TRUE(pageSave()->isEnabled()) << "an empty sort stage is valid";
}

TEST_P(KindPages, GroupActionsAndPartsFollowTheMode)
{
    openGroup(std::make_shared<GroupConfig>());
    EXPECT_EQ(actions(), (QStringList { u"Add group column"_s, u"Add aggregation"_s }));
    EXPECT_EQ(find<QLabel>(top(), u"group_mode_text"_s)->text(), u"Current mode: Aggregation"_s);
    // The hint for an empty column list is expected in the narrow layout and absent in the wide
    // one.
    EXPECT_EQ(shown(u"group_columns_hint"_s), !GetParam());
    EXPECT_FALSE(shown(u"group_limit"_s));
    press(u"group_mode_change"_s);
    ASSERT_TRUE(find(top(), u"group_mode_sheet"_s));
    for (const QString &key : { u"aggregation"_s, u"topn"_s, u"expand"_s })
        EXPECT_TRUE(find<ListTile>(top(), key)) << key.toStdString();
    EXPECT_TRUE(find(top(), u"mode_card_aggregation"_s)->property("current").toBool());
    EXPECT_FALSE(find(top(), u"mode_card_topn"_s)->property("current").toBool());
    press(u"topn"_s);
    // Picking a mode closes the sheet by itself; no Save is pressed before the page is on top
    // again.
    EXPECT_EQ(top(), page);
    EXPECT_EQ(groupCopy()->mode, GroupMode::topn);
    EXPECT_EQ(actions(), QStringList { u"Add group column"_s });
    EXPECT_TRUE(shown(u"group_limit"_s));
    EXPECT_FALSE(shown(u"group_expand_count"_s));
    // The number is read from the config right after typing, since this field sits on the page and
    // has no sheet to confirm it.
    typeInto(u"group_limit"_s, u"12"_s, true);
    EXPECT_EQ(groupCopy()->limit, 12);
    find<OutlinedTextField>(top(), u"group_limit"_s)->lineEdit()->clear();
    settle();
    EXPECT_EQ(groupCopy()->limit, 12) << "a cleared field keeps the number";
    // The field was emptied just before, so dropping the letter from "a9" leaves 9, and this
    // replaces the 12 that had survived the clearing.
    typeInto(u"group_limit"_s, u"a9"_s);
    EXPECT_EQ(groupCopy()->limit, 9) << "digits only";

    // A sheet dismissed without a choice still refreshes the page.
    groupCopy()->mode = GroupMode::expand;
    // The mode was just written straight into the shared config, so the label and the expand field
    // can catch up only through a refresh when the sheet goes away.
    press(u"group_mode_change"_s);
    navigator->pop();
    settle();
    EXPECT_EQ(find<QLabel>(top(), u"group_mode_text"_s)->text(), u"Current mode: Expand"_s);
    EXPECT_TRUE(shown(u"group_expand_count"_s));
    EXPECT_EQ(groupCopy()->limit, 9) << "a mode change changes nothing else";
}

TEST_P(KindPages, GroupColumnsArePickedOnlyAmongFreeColumns)
{
    auto config = std::make_shared<GroupConfig>(QStringList { u"nm"_s, u"gone"_s });
    openGroup(config);
    EXPECT_EQ(tile(u"group_column_0"_s)->title(), u"Name"_s);
    EXPECT_EQ(tile(u"group_column_1"_s)->title(), u"Column not found"_s);
    EXPECT_TRUE(tile(u"group_column_1"_s)->titleRed());
    EXPECT_FALSE(pageSave()->isEnabled());
    press(u"group_column_delete_1"_s);
    EXPECT_TRUE(pageSave()->isEnabled());
    // With "gone" deleted, "nm" is the one column in use. The pick list therefore leaves it out
    // and still offers "bd", which is appended after it.
    action(u"Add group column"_s);
    ASSERT_TRUE(find(top(), u"column_pick_list"_s));
    EXPECT_FALSE(find(top(), u"column_pick_nm"_s));
    EXPECT_TRUE(find(top(), u"column_pick_bd"_s));
    press(u"column_pick_bd"_s);
    EXPECT_EQ(groupCopy()->byColumns, (QStringList { u"nm"_s, u"bd"_s }));
    EXPECT_EQ(tile(u"group_column_1"_s)->title(), u"Birthday"_s);
}

TEST_P(KindPages, AggregationSheetOffersTheFunctionsOfTheSourceType)
{
    auto config = std::make_shared<GroupConfig>(QStringList { u"nm"_s });
    // The arguments are the name, the operator, the source column's id and the id of the produced
    // column. The second aggregation names a missing source to get the red subtitle.
    config->aggs.push_back(AggColumn(u"total"_s, GroupOperator::sum, u"DLQjOK"_s, u"agg1"_s));
    config->aggs.push_back(AggColumn(u"last"_s, GroupOperator::dtmax, u"gone"_s, u"agg2"_s));
    openGroup(config);
    EXPECT_EQ(tile(u"aggregation_0"_s)->subtitle(), u"SUM(score)"_s);
    EXPECT_FALSE(tile(u"aggregation_0"_s)->subtitleRed());
    // With no source column to give a type, the operator shows as DTMAX; the same operator on a
    // found date column reads MAX further down.
    EXPECT_EQ(tile(u"aggregation_1"_s)->subtitle(), u"DTMAX(Column not found)"_s);
    EXPECT_TRUE(tile(u"aggregation_1"_s)->subtitleRed());
    press(u"aggregation_delete_1"_s);
    EXPECT_TRUE(pageSave()->isEnabled());

    press(u"aggregation_0"_s);
    // The pointer is kept across the source changes below, so the sheet has to update this field
    // in place and not replace it.
    auto *function = find<DropdownField>(top(), u"agg_function"_s);
    EXPECT_EQ(function->items(),
        (QStringList { u"max"_s, u"min"_s, u"sum"_s, u"count"_s, u"count unique"_s, u"first"_s,
            u"last"_s, u"join"_s, u"average"_s, u"median"_s }));
    EXPECT_EQ(function->currentText(), u"sum"_s);
    chooseColumn(u"agg_source"_s, u"Name"_s);
    EXPECT_EQ(function->items(),
        (QStringList { u"count"_s, u"count unique"_s, u"first"_s, u"last"_s, u"join"_s }));
    // Number to text drops "sum" from the list. The choice is not silently swapped for another
    // function: the index becomes -1, an error shows and the sheet cannot be saved.
    EXPECT_EQ(function->currentIndex(), -1) << "sum is not listed for text";
    EXPECT_EQ(function->errorText(), u"Invalid function"_s);
    EXPECT_FALSE(sheetSave()->isEnabled());
    chooseColumn(u"agg_source"_s, u"Birthday"_s);
    EXPECT_EQ(function->items(),
        (QStringList {
            u"count"_s, u"count unique"_s, u"max"_s, u"min"_s, u"first"_s, u"last"_s, u"join"_s }));
    // The lists differ in order as well as content. Index 2 is "max" for a date, stored as dtmax,
    // but would be "sum" for a number.
    chooseIn(u"agg_function"_s, 2);
    EXPECT_EQ(function->errorText(), u""_s);
    typeInto(u"agg_name"_s, u"latest"_s, true);
    press(u"save_button"_s);
    // This refers into the page's vector, so it is used only before the next aggregation is added,
    // which may move the elements.
    const AggColumn &edited = groupCopy()->aggs[0];
    EXPECT_EQ(edited.id, u"agg1"_s) << "an edit keeps the produced column's id";
    EXPECT_EQ(edited.op, GroupOperator::dtmax);
    EXPECT_EQ(edited.name, u"latest"_s);
    EXPECT_EQ(tile(u"aggregation_0"_s)->subtitle(), u"MAX(Birthday)"_s);

    // A new one: no function until a source is named, "first" savable at once, no name.
    action(u"Add aggregation"_s);
    EXPECT_FALSE(shown(u"agg_function"_s));
    EXPECT_FALSE(sheetSave()->isEnabled());
    chooseColumn(u"agg_source"_s, u"Name"_s);
    // The default goes by function, not by position: "first" is third in the list for text.
    EXPECT_EQ(find<DropdownField>(top(), u"agg_function"_s)->currentText(), u"first"_s);
    EXPECT_TRUE(sheetSave()->isEnabled());
    press(u"save_button"_s);
    ASSERT_EQ(groupCopy()->aggs.size(), 2u);
    EXPECT_EQ(groupCopy()->aggs[1].name, u""_s);
    EXPECT_FALSE(groupCopy()->aggs[1].id.isEmpty());
    // An id that is merely not empty is not enough; it must also differ from the unset marker.
    EXPECT_NE(groupCopy()->aggs[1].id, AggColumn::unsetId.toString());
    EXPECT_TRUE(pageSave()->isEnabled());
}

// The parameter is the wide flag, and the generated suffix names the layout in the test's name.
INSTANTIATE_TEST_SUITE_P(Layouts, KindPages, testing::Values(true, false),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "wide" : "narrow"; });

} // namespace
} // namespace plenwick
