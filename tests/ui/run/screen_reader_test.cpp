/*
 * Checks what a screen reader would be told about the pipeline list, the column matcher and the
 * variable page, in a narrow and a wide window. Each case names one element by role, name, value
 * and description; the test opens the screen, collects the accessible tree of the top page and
 * looks for that element. The same test also requires that drop-downs speak more than their choice
 * and that no shown text goes unspoken. A second test checks that the tiles of the list are spoken
 * as pressable. Both start from the same fixture struct, whose list must finish loading before it
 * is used.
 */
#include "pipeline/io/csv_processor.h"
#include "pipeline/io/empty_processor.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "ui/kit/push_widget.h"
#include "ui/run/column_matcher.h"
#include "ui/run/run_flow_support.h"
#include "ui/run/variable_input.h"
#include "ui/shell/pipeline_list.h"
#include "ui/shell/pipeline_operator.h"
#include "ui/shell/shell_fixture.h"
#include "ui/spoken_names.h"
#include "ui/ui_test_support.h"

#include <QAccessible>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace plenwick {
namespace screen_reader {

using namespace Qt::StringLiterals;

// One screen of the screenshot tests, and a thing on it a screen reader must hear.
struct HeardCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    bool wide;
    // Pushes the screen over the list; none: the list itself.
    std::function<void(
        PipelineList *list, const PipelineDetail &detail, test::Shell &shell, bool wide)>
        open;
    QAccessible::Role role;
    QString heardName;
    // Compared even when empty: a case that leaves it out expects an element without a value.
    QString heardValue;
    // Checked only when given; left empty, it accepts whatever description the element has.
    QString heardDescription;
};

// Has to stand in the namespace of HeardCase, where GoogleTest looks it up by argument.
void PrintTo(const HeardCase &c, std::ostream *os)
{
    *os << c.name;
}

// Lists the whole tree, one element a line, for the failure message, so that a changed name or
// role can be read off directly.
QString described(const std::vector<test::Heard> &tree)
{
    QStringList lines;
    // All four texts go into one arg call, which replaces the markers in a single pass. With
    // chained calls, a "%1" inside a spoken text would be taken for a marker.
    for (const test::Heard &node : tree)
        lines.append(u"%1 \"%2\" = \"%3\" (%4)"_s.arg(
            QString::number(int(node.role)), node.name, node.value, node.description));
    return lines.join(u'\n');
}

// The list with one runnable pipeline from a fake service, settled, as the run screenshots
// open it.
struct ListScreen {
    // The order of the members matters: they are destroyed from the last to the first, so the
    // window goes before the shell it was made from, and the shell before the service it talks to.
    FakeService service;
    PipelineDetail detail = test::runnablePipeline(u"Weekly sales"_s);
    std::unique_ptr<test::Shell> shell;
    std::unique_ptr<Plenwick> root;
    // Not owned; it points into the window held by root and is valid only as long as that is.
    PipelineList *list = nullptr;

    // Returns without waiting for the list to load, so callers wait for isLoading() to turn false
    // first. Pipeline and token are set before the window is shown, since loading needs both.
    explicit ListScreen(bool wide)
    {
        detail.description = u"One sheet per region, sorted by revenue."_s;
        service.addPipeline(detail.id, detail.toJson());
        shell = std::make_unique<test::Shell>(nullptr, nullptr, service.baseAddress());
        runTask(shell->servicePack->setToken(u"token"_s));
        root = shell->showRoot(wide ? QSize(1280, 860) : QSize(420, 800));
        list = test::listOf(*root);
    }
};

class ScreenReader : public testing::TestWithParam<HeardCase> {};

TEST_P(ScreenReader, HearsWhatTheScreenShows)
{
    const HeardCase &c = GetParam();
    ListScreen screenOf(c.wide);
    PipelineList *list = screenOf.list;
    auto &root = screenOf.root;
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    // An empty function means that the case is about the list, which is already on top.
    if (c.open)
        c.open(list, screenOf.detail, *screenOf.shell, c.wide);
    test::settle();

    QWidget *screen = root->navigator()->topContent();
    const std::vector<test::Heard> tree = test::heardTree(screen);
    // Role, name and value must all fit the same element; a right name on one and a right value on
    // another do not count.
    const bool found = std::any_of(tree.begin(), tree.end(), [&](const test::Heard &node) {
        return node.role == c.role && node.name == c.heardName && node.value == c.heardValue
            && (c.heardDescription.isEmpty() || node.description == c.heardDescription);
    });
    EXPECT_TRUE(found) << "not heard: \"" << c.heardName.toStdString() << "\" = \""
                       << c.heardValue.toStdString() << "\"\n"
                       << described(tree).toStdString();
    // No drop-down is named by its choice alone: each speaks its label.
    for (const test::Heard &node : tree) {
        // A drop-down without a choice has no value to be confused with its name, so it is passed
        // over.
        if (node.role == QAccessible::ComboBox && !node.value.isEmpty()) {
            EXPECT_NE(node.name, node.value) << "a drop-down named by its choice";
        }
    }
    // Searches the whole window, not just the top page that was matched above.
    const QStringList unspoken = test::unspokenTexts(root.get());
    EXPECT_TRUE(unspoken.isEmpty()) << unspoken.join(u"; "_s).toStdString();
}

// The config is new, so the handling of invalid data stands at its default, which the cases expect
// to hear as "Stop execution".
void openMatcher(PipelineList *list, const PipelineDetail &detail, test::Shell &shell, bool wide)
{
    PipelineDetail typed = detail;
    typed.input.columns = { std::make_shared<TableColumn>(u"region"_s, ColumnType::text, u"t"_s),
        std::make_shared<TableColumn>(u"revenue"_s, ColumnType::number, u"n"_s) };
    auto table = std::make_shared<CsvProcessorService>(
        ByteStream::fromBytes("Region,REVENUE\nNorth,12.5\nSouth,7\n"));
    // The table is loaded and then preprocessed before the matcher receives it.
    runTask(table->load());
    table->preprocess(LoadTableConfig());
    pushWidget(list, wide,
        new ColumnMatcher(
            { typed, std::make_shared<RuntimeConfig>(), table, shell.servicePack.get(), wide }));
}

void openVariables(PipelineList *list, const PipelineDetail &detail, test::Shell &shell, bool wide)
{
    PipelineDetail withVariables = detail;
    auto region = std::make_shared<TableColumn>(u"region"_s, ColumnType::text, u"vr"_s);
    // The options turn this text variable into a drop-down, which gives the check on drop-down
    // names something to look at.
    region->options = QStringList { u"North"_s, u"South"_s };
    withVariables.input.variables
        = { region, std::make_shared<TableColumn>(u"since"_s, ColumnType::date, u"vd"_s) };
    auto config = std::make_shared<RuntimeConfig>();
    config->variables.set(u"vr"_s, u"South"_s);
    // The stored value also holds the time 13:22:59, yet the date button is expected to describe
    // only "1990-07-23".
    config->variables.set(u"vd"_s, u"DATE(1990,7,23,13,22,59)"_s);
    pushWidget(list, wide,
        new VariableInput({ withVariables, config, std::make_shared<EmptyProcessorService>(),
            shell.servicePack.get(), wide }));
}

// Each expectation comes once per width, because the two layouts can build their elements
// differently. The empty braces stand for no opening function in the list cases and for no value
// in the date cases.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenReader,
    testing::Values(HeardCase { "list_description_narrow", false, {}, QAccessible::StaticText,
                        u"One sheet per region, sorted by revenue."_s },
        HeardCase { "list_description_wide", true, {}, QAccessible::StaticText,
            u"One sheet per region, sorted by revenue."_s },
        HeardCase { "matcher_invalid_data_label_narrow", false, openMatcher, QAccessible::ComboBox,
            u"Invalid data handling"_s, u"Stop execution"_s },
        HeardCase { "matcher_invalid_data_label_wide", true, openMatcher, QAccessible::ComboBox,
            u"Invalid data handling"_s, u"Stop execution"_s },
        HeardCase { "variables_date_button_narrow", false, openVariables, QAccessible::Button,
            u"Date"_s, {}, u"1990-07-23"_s },
        HeardCase { "variables_date_button_wide", true, openVariables, QAccessible::Button,
            u"Date"_s, {}, u"1990-07-23"_s }),
    [](const auto &info) { return std::string(info.param.name); });

// Every tile on the list that shows the pressing hand is spoken as something to press.
TEST(ScreenReader, TheListTilesAreSpokenAsThingsToPress)
{
    // Each width gets a service, shell and window of its own, all gone before the next round.
    for (const bool wide : { false, true }) {
        ListScreen screen(wide);
        PipelineList *list = screen.list;
        ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
        auto &root = screen.root;
        const QStringList unpressable = test::unpressableTiles(root.get());
        // The message names the width, since both rounds share this check.
        EXPECT_TRUE(unpressable.isEmpty())
            << (wide ? "wide: " : "narrow: ") << unpressable.join(u"; "_s).toStdString();
    }
}

} // namespace screen_reader
} // namespace plenwick
