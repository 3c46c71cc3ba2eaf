/*
 * Saves a screenshot of the Output tab and of each page reached from it, in light and dark themes
 * and in wide and narrow windows. shots() crosses ten screens with four looks, and each shot
 * carries a small script of keys. The test seeds a pipeline, brings up its editor, plays the
 * script step by step and saves the picture. It compares no images: a shot passes when every step
 * finds its widget and the saved file is larger than 1000 bytes.
 */
#include "ui/editor/date_format_input.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/tab_controller.h"
#include "ui/run/run_flow_support.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

// Filled by position in shots(), so the order of the fields matters. The pointers are not owned;
// `name` points into a list of strings that shots() keeps alive.
struct OutputShot {
    const char *name;
    const char *themeMode;
    bool wide;
    bool withOutputs;
    // Keys pressed in turn from the Output tab; "row:<n>" taps output row n.
    std::vector<const char *> keys;
};

void PrintTo(const OutputShot &c, std::ostream *os)
{
    *os << c.name;
}

// Makes a pipeline with a text, a number and a date column. The outputs, if wanted, cover a plain
// name with all columns, a formula name with two columns, and a table other than the main one.
PipelineDetail shotPipeline(bool withOutputs)
{
    PipelineDetail detail = test::runnablePipeline(u"Weekly sales"_s);
    // The pointer is shared with the list, so the new name shows up in `detail` as well.
    const ColumnPtr region = detail.input.columns[0];
    region->name = u"region"_s;
    auto revenue = std::make_shared<TableColumn>(u"revenue"_s, ColumnType::number, u"rev"_s);
    auto sold = std::make_shared<TableColumn>(u"sold on"_s, ColumnType::date, u"sold"_s);
    sold->format = u"{::dd}/{::MM}/{::yyyy}"_s;
    detail.input.columns.push_back(revenue);
    detail.input.columns.push_back(sold);
    if (!withOutputs)
        return detail;
    ExportConfig report(mainTableName, u"xlsx"_s);
    report.fileName = u"report"_s;
    for (const ColumnPtr &column : detail.input.columns)
        report.configs.push_back({ .columnId = column->id });
    ExportConfig named(mainTableName, u"csv"_s);
    // The formula refers to the column by its id, not its name: with the id "a" it reads
    // =CONCAT("sales-", COLUMN("a")).
    named.fileName = u"=CONCAT(\"sales-\", COLUMN(\""_s + region->id + u"\"))"_s;
    named.fileNameFormula = true;
    named.configs.push_back({ .columnId = region->id });
    named.configs.push_back({ .columnId = u"rev"_s, .format = u"#,##0.00"_s });
    ExportConfig gone(u"returns"_s, u"json"_s);
    gone.fileName = u"returns"_s;
    detail.exports = { report, named, gone };
    return detail;
}

class OutputShots : public testing::TestWithParam<OutputShot> {};

TEST_P(OutputShots, Screens)
{
    test::Shell shell;
    // Set before the root is shown, so that the window is built with the theme.
    shell.prefs->setString(u"themeMode"_s, QString::fromUtf8(GetParam().themeMode));
    const PipelineDetail detail = shotPipeline(GetParam().withOutputs);
    test::seedPipeline(shell, detail);
    auto root = shell.showRoot(GetParam().wide ? QSize(1300, 850) : QSize(420, 820));
    // The list loads asynchronously, and the pipeline cannot be opened from it before that is
    // done.
    ASSERT_TRUE(test::waitUntil([&] { return !test::listOf(*root)->isLoading(); }));
    test::settle();
    // In the narrow layout the editor has to be opened through the pipeline's actions; in the wide
    // one it is expected to be there already.
    if (!GetParam().wide) {
        test::openPipelineActions(*root, detail.id);
        test::pressKey(root.get(), u"edit_button"_s);
    }
    auto *edit = root->findChild<PipelineEdit *>(u"pipeline_edit"_s);
    ASSERT_TRUE(edit);
    edit->scaffold()->tabController()->setIndex(2);
    test::settle();
    // "row:", "type:" and "format:" take the rest of the key as their argument, so "format:sold"
    // clicks the format button on the card export_column_sold. "chip" taps a part of the date
    // format, and anything else is the name of a widget to press on the top page.
    for (const char *key : GetParam().keys) {
        const QString text = QString::fromUtf8(key);
        if (text.startsWith(u"row:"_s)) {
            test::pressKey(edit, u"output_row_"_s + text.mid(4));
        } else if (text.startsWith(u"type:"_s)) {
            test::typeInto(root->navigator()->topContent(), u"locale_search"_s, text.mid(5));
        } else if (text.startsWith(u"format:"_s)) {
            QWidget *card
                = test::find(root->navigator()->topContent(), u"export_column_"_s + text.mid(7));
            ASSERT_TRUE(card) << key;
            auto *format = test::find<QPushButton>(card, u"output_format"_s);
            ASSERT_TRUE(format) << key;
            format->click();
        } else if (text == u"chip"_s) {
            auto *input = root->findChild<DateFormatInput *>(u"date_format_input"_s);
            ASSERT_TRUE(input);
            Q_EMIT input->field()->chipTapped(2);
        } else {
            test::pressKey(root->navigator()->topContent(), text);
        }
        // Lets the page opened by this key appear before the next key looks for its widgets.
        test::settle();
    }
    const QString path = test::saveScreenshot(root.get(), QString::fromUtf8(GetParam().name));
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

std::vector<OutputShot> shots()
{
    std::vector<OutputShot> all;
    const struct {
        const char *theme;
        bool wide;
        const char *suffix;
    } looks[] = {
        { "light", true, "wide_light" },
        { "dark", true, "wide_dark" },
        { "light", false, "narrow_light" },
        { "dark", false, "narrow_dark" },
    };
    // Static, because the shots hold bare pointers to these strings and are used long after this
    // function has returned.
    static std::vector<std::string> names;
    // Growing the vector would move the strings and could leave earlier c_str() pointers dangling.
    // Ten screens in four looks make 40 names, so 64 is enough; raise it before adding more than
    // six screens.
    names.reserve(64);
    const auto add = [&](const char *screen, bool withOutputs, std::vector<const char *> keys,
                         const char *theme, bool wide, const char *suffix) {
        // Gives names such as "output_tab_wide_light", which serve both as the test's suffix and
        // as the name of the screenshot.
        names.push_back(std::string("output_") + screen + "_" + suffix);
        all.push_back({ names.back().c_str(), theme, wide, withOutputs, std::move(keys) });
    };
    for (const auto &look : looks) {
        add("tab", true, {}, look.theme, look.wide, look.suffix);
        add("tab_empty", false, {}, look.theme, look.wide, look.suffix);
        add("export_xlsx", true, { "row:0" }, look.theme, look.wide, look.suffix);
        add("export_csv", true, { "row:1" }, look.theme, look.wide, look.suffix);
        // The scripts build on each other: the date screens below start with these two keys and go
        // one or two steps deeper.
        add("date_picker", true, { "row:0", "format:sold" }, look.theme, look.wide, look.suffix);
        add("locale_sheet", true, { "row:0", "format:sold", "locale_button", "type:de" },
            look.theme, look.wide, look.suffix);
        add("custom_date", true, { "row:0", "format:sold", "date_preset_14" }, look.theme,
            look.wide, look.suffix);
        add("variant_sheet", true, { "row:0", "format:sold", "date_preset_14", "chip" }, look.theme,
            look.wide, look.suffix);
        // Uses output 1, whose revenue column already has the format #,##0.00.
        add("number_picker", true, { "row:1", "format:rev" }, look.theme, look.wide, look.suffix);
        add("custom_number", true, { "row:1", "format:rev", "number_preset_14" }, look.theme,
            look.wide, look.suffix);
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Output, OutputShots, testing::ValuesIn(shots()),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
