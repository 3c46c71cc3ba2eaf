/*
 * Opens the filter, sort and group stage editors on prepared configs and saves a picture of each
 * screen, once for every pairing of window width and brightness in the case list. Each test builds
 * a config, hands it to openStage, then alternates between pressing a control, shooting the
 * navigator and popping the top route. The theme is global state: it is set before a page is built
 * and put back to light after the page is gone. Pictures are checked by file size and not by
 * content, so a changed look does not fail a test.
 */
#include "pipeline/stages/filter_config.h"
#include "pipeline/stages/filter_test_support.h"
#include "pipeline/stages/group_config.h"
#include "pipeline/stages/sort_config.h"
#include "ui/editor/condition_editor.h"
#include "ui/editor/stage_kind_page.h"
#include "ui/kit/theme.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using filter_test::groupOf;
using filter_test::leaf;
using test::settle;

struct StageEditorShotCase {
    const char *name;
    bool wide;
    Brightness brightness;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const StageEditorShotCase &c, std::ostream *os)
{
    *os << c.name;
}

class StageEditorShots : public test::StageKindPage,
                         public testing::TestWithParam<StageEditorShotCase> {
protected:
    void SetUp() override { applyTheme(plenwickColorScheme(GetParam().brightness)); }
    void TearDown() override
    {
        // The page goes first, with its pending events handled, so that no widget of this test is
        // alive when the theme changes back for later tests.
        navigator.reset();
        settle();
        applyTheme(plenwickColorScheme(Brightness::light));
    }
    void openStage(std::shared_ptr<StageConfig> config, StageType type)
    {
        // The stage is a member because open takes its address; a local would be gone while the
        // page is still shown.
        stage = {};
        stage.name = u"Shown stage"_s;
        stage.type = type;
        stage.config = std::move(config);
        open(&stage, StageSettingsMode::edit, GetParam().wide);
    }
    void shoot(const QString &screen)
    {
        settle();
        // The case name keeps the four runs apart, as in "stage_editors_wide_light_filter_tab".
        const QString path = test::saveScreenshot(
            navigator.get(), QString::fromLatin1(GetParam().name) + u'_' + screen);
        // QFileInfo gives size 0 for a file that does not exist, so a failed save is caught here
        // too.
        EXPECT_GT(QFileInfo(path).size(), 1000) << screen.toStdString();
    }
    void closeTop()
    {
        navigator->pop();
        settle();
    }

    PipelineStage stage;
};

TEST_P(StageEditorShots, Filter)
{
    auto config = std::make_shared<FilterConfig>();
    // Control keys count leaves and groups together from 0: the three leaves are condition_0 to
    // condition_2 and the nested OR group is condition_group_3.
    config->condition = groupOf(u"AND"_s,
        { leaf(u"nm"_s, Operator::textContains, u"ab"_s),
            leaf(u"DLQjOK"_s, Operator::numLt, u"1,5"_s),
            leaf(u"nm"_s, Operator::textEqual, u"gone"_s, true, true),
            groupOf(u"OR"_s,
                { leaf(u"bd"_s, Operator::dateIsBefore, u"TODAY()"_s),
                    leaf(u"gone"_s, Operator::textEqual, u"a"_s) }) });
    openStage(config, StageType::filter);
    shoot(u"filter_tab"_s);

    press(u"condition_group_3"_s);
    shoot(u"filter_nested"_s);
    closeTop();

    press(u"condition_0"_s);
    shoot(u"leaf_text"_s);
    closeTop();
    press(u"condition_1"_s);
    shoot(u"leaf_number_error"_s);
    closeTop();
    press(u"condition_2"_s);
    press(u"condition_use_var"_s);
    shoot(u"leaf_variable"_s);
    closeTop();
    action(u"Add condition"_s);
    chooseColumn(u"condition_column"_s, u"Birthday"_s);
    shoot(u"leaf_date"_s);
    closeTop();

    // Applies a change directly and tolerates an empty function, with no page refresh behind it.
    const StageUpdate update = [](const std::function<void()> &change) {
        if (change)
            change();
    };
    // Opened by a direct call, since this shot shows the root condition itself in a sheet, not one
    // of its children.
    conditionEditor(page, StageContext(table.columns, wide, nullptr, table.variables), config,
        &config->condition, update);
    shoot(u"condition_sheet"_s);
    closeTop();
}

TEST_P(StageEditorShots, Sort)
{
    auto config = std::make_shared<SortConfig>();
    config->conditions
        = { { u"nm"_s, true }, { u"DLQjOK"_s, false }, { u"bd"_s, true }, { u"gone"_s, true } };
    openStage(config, StageType::sort);
    shoot(u"sort_tab"_s);
    // Keys count from 0, so this opens the second key, the descending one on "DLQjOK".
    press(u"sort_key_1"_s);
    shoot(u"sort_sheet"_s);
    closeTop();
}

TEST_P(StageEditorShots, Group)
{
    auto config = std::make_shared<GroupConfig>(QStringList { u"nm"_s, u"gone"_s });
    config->aggs.push_back(AggColumn(u"total"_s, GroupOperator::sum, u"DLQjOK"_s, u"a1"_s));
    config->aggs.push_back(AggColumn(u"mean"_s, GroupOperator::avg, u"nm"_s, u"a2"_s));
    config->aggs.push_back(AggColumn(u"last day"_s, GroupOperator::dtmax, u"gone"_s, u"a3"_s));
    openStage(config, StageType::group);
    shoot(u"group_tab"_s);
    press(u"group_mode_change"_s);
    shoot(u"group_mode_sheet"_s);
    closeTop();
    // Index 1 is the second aggregation, "mean".
    press(u"aggregation_1"_s);
    shoot(u"aggregation_sheet"_s);
    closeTop();
}

// The name doubles as test suffix and picture prefix, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Screenshots, StageEditorShots,
    testing::Values(StageEditorShotCase { "stage_editors_wide_light", true, Brightness::light },
        StageEditorShotCase { "stage_editors_wide_dark", true, Brightness::dark },
        StageEditorShotCase { "stage_editors_narrow_light", false, Brightness::light },
        StageEditorShotCase { "stage_editors_narrow_dark", false, Brightness::dark }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
