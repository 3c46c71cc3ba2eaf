/*
 * Tests the list of outputs in the pipeline editor: how rows are shown, and what deleting, editing
 * and a failing store do to them. Every test first calls open(), which stores a pipeline and shows
 * its editor on the Output tab. It then acts through the widgets and compares the places that must
 * agree: the editor's shared detail, the pipeline read back from the store, and the text of the
 * rows. A counter records how often the editor called back to its opener.
 */
#include "pipeline/services/memory_preference_store.h"
#include "pipeline/services/pipeline_service.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/editor/editor_test_support.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/editor/text_with_formula_input.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/tab_controller.h"
#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// Takes the file name first, whereas the ExportConfig constructor takes the table first.
ExportConfig outputNamed(const QString &fileName, const QString &format, const QString &table)
{
    ExportConfig output(table, format);
    output.fileName = fileName;
    return output;
}

// The editor's Output tab over a stored pipeline with one column "track" and three outputs,
// the last on a table no stage makes.
class OutputTab : public testing::Test {
protected:
    // Must run before anything uses `edit` or `detail`, which are null until then.
    void open(bool wide, bool withOutputs = true)
    {
        PipelineDetail seeded = test::runnablePipeline(u"Tracks"_s);
        if (withOutputs) {
            ExportConfig report = outputNamed(u"report"_s, u"xlsx"_s, mainTableName);
            report.configs.push_back({ .columnId = seeded.input.columns[0]->id });
            // The name is a formula that refers to the column by id; the row shows it by name, as
            // fx([track]).csv.
            ExportConfig named = outputNamed(
                u"=COLUMN(\""_s + seeded.input.columns[0]->id + u"\")"_s, u"csv"_s, mainTableName);
            named.fileNameFormula = true;
            named.configs.push_back({ .columnId = seeded.input.columns[0]->id });
            seeded.exports = { report, named, outputNamed(u"old"_s, u"json"_s, u"gone"_s) };
        }
        test::seedPipeline(shell, seeded);
        // A copy separate from the stored pipeline, so a test can tell a change in the editor from
        // one that reached the store.
        detail = std::make_shared<PipelineDetail>(seeded);
        navigator = test::makeNavigator(wide ? QSize(1200, 800) : QSize(420, 800));
        edit = new PipelineEdit({
            .detail = detail,
            .servicePack = shell.servicePack.get(),
            .title = wide ? std::nullopt : std::optional<QString>(detail->name),
            .wide = wide,
            .refresh = [this] { ++openerRefreshes; },
        });
        navigator->push(edit);
        edit->scaffold()->tabController()->setIndex(2);
        settle();
    }

    PipelineDetail stored() { return test::storedPipeline(shell, detail->id); }

    // Null when there is no such row, which the delete test relies on to see that the list got
    // shorter.
    ListTile *row(int index) const
    {
        return find<ListTile>(edit, u"output_row_"_s + QString::number(index));
    }

    // The order of these three matters: the store wraps prefs, and the shell is built from both.
    std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<test::FailingStore> store = std::make_shared<test::FailingStore>(prefs);
    test::Shell shell { prefs, store };
    std::shared_ptr<PipelineDetail> detail;
    std::unique_ptr<Navigator> navigator;
    PipelineEdit *edit = nullptr;
    int openerRefreshes = 0;
};

TEST_F(OutputTab, RowsShowDisplayNamesSourceTablesAndInvalidOutputsInRed)
{
    open(true);
    ASSERT_TRUE(row(2));
    EXPECT_EQ(row(0)->title(), u"report.xlsx: Sheet1"_s);
    EXPECT_EQ(row(0)->subtitle(), u"source table: Main"_s);
    // The row's state is read from its property, not from the colour painted.
    EXPECT_FALSE(row(0)->property("invalid").toBool());
    EXPECT_EQ(row(1)->title(), u"fx([track]).csv"_s);
    EXPECT_EQ(row(2)->title(), u"old.json"_s);
    EXPECT_EQ(row(2)->subtitle(), u"source table: gone"_s);
    EXPECT_TRUE(row(2)->property("invalid").toBool());
    // One invalid output is enough to mark the whole tab.
    EXPECT_TRUE(edit->outputsInvalid());
}

TEST_F(OutputTab, DeleteStoresAtOnceAndRefreshesTheOpener)
{
    open(true);
    find<QToolButton>(row(0), u"delete_output"_s)->click();
    settle();
    // Depth 2 is the base page plus the editor.
    EXPECT_EQ(navigator->depth(), 2) << "no confirmation, the loader closed";
    ASSERT_EQ(detail->exports.size(), 2u);
    EXPECT_EQ(stored().exports.size(), 2u);
    EXPECT_EQ(stored().exports[0].fileName, detail->exports[0].fileName);
    EXPECT_EQ(openerRefreshes, 1);
    // The rows close up after the delete: the former row 1 is now row 0, and index 2 is gone.
    EXPECT_EQ(row(0)->title(), u"fx([track]).csv"_s);
    EXPECT_FALSE(row(2));
}

TEST_F(OutputTab, AFailingUpdateClosesTheLoaderAndShowsTheError)
{
    open(true);
    // Switched on after open(), which has to store the pipeline first.
    store->failUpdate = true;
    find<QToolButton>(row(2), u"delete_output"_s)->click();
    settle();
    EXPECT_FALSE(find(navigator.get(), u"loader_dialog"_s));
    auto *error = find(navigator.get(), u"error_dialog"_s);
    ASSERT_TRUE(error);
    // The texts of all labels are joined, so the check does not depend on which label holds the
    // message.
    QStringList texts;
    for (const QLabel *label : error->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.join(u'\n').contains(u"could not be written"_s))
        << texts.join(u'|').toStdString();
    EXPECT_EQ(stored().exports.size(), 3u) << "nothing stored";
}

TEST_F(OutputTab, EmptyTextsByLayout)
{
    open(false, false);
    auto *empty = find<QLabel>(edit, u"output_empty"_s);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisibleTo(edit));
    EXPECT_EQ(empty->text(), u"Tap + to add a new output"_s);
    // Drops the first editor before open() replaces the detail it works on. The label belonged to
    // that editor, so it is looked up again below.
    navigator.reset();
    open(true, false);
    empty = find<QLabel>(edit, u"output_empty"_s);
    EXPECT_TRUE(empty->isVisibleTo(edit));
    // The wide layout still shows the label, but without a text.
    EXPECT_EQ(empty->text(), QString());
}

TEST_F(OutputTab, ATapOpensTheSettingsPageWhoseSaveReplacesTheOutput)
{
    open(true);
    test::pressKey(edit, u"output_row_0"_s);
    QWidget *page = navigator->topContent();
    ASSERT_EQ(page->objectName(), u"export_config"_s);
    QLineEdit *fileName
        = find<TextWithFormulaInput>(page, u"file_name_input"_s)->field()->lineEdit();
    fileName->setFocus();
    // Typing then replaces "report" instead of extending it.
    fileName->selectAll();
    test::typeText(fileName, u"summary"_s);
    test::pressKey(page, u"save_button"_s);
    EXPECT_EQ(navigator->depth(), 2) << "page and loader closed";
    EXPECT_EQ(detail->exports[0].fileName, u"summary"_s);
    EXPECT_EQ(stored().exports[0].fileName, u"summary"_s);
    // Just the name part changes; the format and the sheet name stay as they were.
    EXPECT_EQ(row(0)->title(), u"summary.xlsx: Sheet1"_s);
    EXPECT_EQ(openerRefreshes, 1);
}

} // namespace
} // namespace plenwick
