/*
 * Plays the whole run of a pipeline through the user interface, from the list by way of the file
 * loader, the column matcher and the variable page to the run dialog. The one test makes three
 * passes over the same shell. The first fills in every choice and checks both the dialog and the
 * stored settings. The second presses through the same pages to show that they start from those
 * settings, and the third starts from an empty table. The order matters, because the later passes
 * rely on what the first one stored.
 */
#include "ui/kit/column_selector.h"
#include "ui/kit/date_filter.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/run/run_dialog.h"
#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <QAbstractButton>
#include <QComboBox>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// The ids, not the names, become the keys of the page controls and the stored settings: "col_a"
// leads to "file_column_col_a", and "var_m" to "var_var_m".
PipelineDetail orderPipeline()
{
    PipelineDetail detail = test::runnablePipeline(u"Orders"_s);
    detail.input.columns = {
        std::make_shared<TableColumn>(u"customer"_s, ColumnType::text, u"col_c"_s),
        std::make_shared<TableColumn>(u"amount"_s, ColumnType::number, u"col_a"_s),
        std::make_shared<TableColumn>(u"ordered"_s, ColumnType::date, u"col_o"_s),
    };
    // Describes dates such as 2024-03-01, the form the test file uses; the run later expects a
    // real date in this column.
    detail.input.columns[2]->format = u"{::yyyy}-{::MM}-{::dd}"_s;
    detail.input.variables = {
        std::make_shared<TableColumn>(u"minimum"_s, ColumnType::number, u"var_m"_s),
        std::make_shared<TableColumn>(u"since"_s, ColumnType::date, u"var_s"_s),
    };
    return detail;
}

// "note" belongs to no pipeline column, and "oops" is no number, so with the skip rule three data
// rows become two.
const QByteArray ordersCsv = "Customer,AMOUNT,Ordered,note\n"
                             "Ada,12.5,2024-03-01,first\n"
                             "Bo,7,2024-03-02,second\n"
                             "Cy,oops,2024-03-03,third\n";

QWidget *runWizardFlowTop(Plenwick &root)
{
    return root.navigator()->topContent();
}

// Setting the index from code does not make a QComboBox emit activated, which Qt keeps for choices
// by the user, so the signal is sent by hand.
void runWizardFlowChoose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
    settle();
}

// Returns null when the top page is not the run dialog, so callers must assert the result. On a
// timeout the message carries the error text shown on the page.
RunWidget *waitForRunDialog(Plenwick &root)
{
    EXPECT_TRUE(test::waitUntil([&] { return test::topName(root) == u"run_dialog"_s; }))
        << test::errorText(root).toStdString();
    return qobject_cast<RunWidget *>(runWizardFlowTop(root));
}

TEST(RunWizardFlow, FromTheListThroughMatchingAndVariablesToTheRunAndBackAgain)
{
    test::Shell shell;
    const PipelineDetail detail = orderPipeline();
    // The pipeline is stored before the window is shown, so the list can find it.
    test::seedPipeline(shell, detail);
    auto root = shell.showRoot({ 420, 800 });

    // First run: a file whose headers differ in letter case.
    test::runWithFile(shell, *root, detail.id, u"orders.csv"_s, ordersCsv);
    ASSERT_EQ(test::topName(*root), u"file_loader"_s);
    test::pressKey(root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*root) == u"column_matcher"_s; }));
    // Nothing was chosen by hand: the matcher has paired "amount" with "AMOUNT" by itself.
    auto *amount = find<ColumnSelector>(runWizardFlowTop(*root), u"file_column_col_a"_s);
    EXPECT_EQ(amount->shownText(), u"AMOUNT"_s);
    EXPECT_EQ(find<ColumnSelector>(runWizardFlowTop(*root), u"file_column_col_o"_s)->shownText(),
        u"Ordered"_s);
    // The preview of the amounts, then the rule that skips the row that is not a number.
    test::pressKey(root.get(), u"preview_col_a"_s);
    QWidget *sheet = find(runWizardFlowTop(*root), u"preview_sheet"_s);
    ASSERT_TRUE(sheet);
    // The row with "oops" still counts here, because the skip rule has not been chosen yet.
    EXPECT_EQ(sheet->findChildren<QWidget *>(u"preview_row"_s).size(), 3);
    root->navigator()->pop();
    settle();
    // Entry 1 is the one shown as "Skip row" and stored as InvalidOp::skip, as the checks further
    // down confirm.
    runWizardFlowChoose(
        find<OutlinedDropdown>(runWizardFlowTop(*root), u"invalid_op_col_a"_s)->comboBox(), 1);
    test::pressKey(root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*root) == u"variable_input"_s; }));

    // The number variable has no value yet, and the page does not go on without one.
    EXPECT_FALSE(find(runWizardFlowTop(*root), u"save_button"_s)->isEnabled());
    test::typeInto(root.get(), u"var_var_m"_s, u"10"_s);
    auto *since = find<DateFilter>(runWizardFlowTop(*root), u"var_var_s"_s);
    ASSERT_TRUE(since);
    // The entries of the drop-down follow the order of DateValue, so the enum value serves as the
    // index.
    runWizardFlowChoose(
        find<OutlinedDropdown>(since, u"date_kind"_s)->comboBox(), int(DateValue::weeks));
    test::typeInto(since, u"date_count_input"_s, u"2"_s);
    test::pressKey(root.get(), u"save_button"_s);
    RunWidget *dialog = waitForRunDialog(*root);
    ASSERT_TRUE(dialog);
    // Ada and Bo remain and Cy is skipped. The values follow the order of the pipeline's columns:
    // 0 customer, 1 amount, 2 ordered.
    ASSERT_EQ(dialog->rowCount(), 2);
    EXPECT_EQ(dialog->rows()[0].values[0].text(), u"Ada"_s);
    EXPECT_EQ(dialog->rows()[1].values[1].numberAsDouble(), 7.0);
    EXPECT_TRUE(dialog->rows()[1].values[2].isDateTime());
    EXPECT_EQ(*dialog->variables().find(u"var_m"_s), u"10"_s);
    // The typed 2 is stored as -2, since without a further choice the count means weeks ago.
    EXPECT_EQ(*dialog->variables().find(u"var_s"_s), uR"(DATEADD(TODAY(),-2,"weeks"))"_s);
    // The date keeps a second entry under its id plus "->wt", which tells whether it includes a
    // time.
    EXPECT_EQ(*dialog->variables().find(u"var_s->wt"_s), u"FALSE"_s);
    EXPECT_FALSE(test::hasLoader(*root));

    const auto stored = test::storedRuntime(shell, detail.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->mapColumnConfig.find(u"col_a"_s)->invalidOp, InvalidOp::skip);
    // Counted from 0: "Customer" is 0 and "AMOUNT" is 1.
    EXPECT_EQ(stored->mapColumnConfig.find(u"col_a"_s)->fileIndex, 1);
    EXPECT_EQ(*stored->variables.find(u"var_m"_s), u"10"_s);
    EXPECT_EQ(*stored->variables.find(u"var_s"_s), uR"(DATEADD(TODAY(),-2,"weeks"))"_s);
    root->navigator()->popUntilFirst();
    settle();

    // Second run: the pages start from what the first one stored.
    test::runWithFile(shell, *root, detail.id, u"orders.csv"_s, ordersCsv);
    // The loader is accepted as it opens, with nothing entered.
    test::pressKey(root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*root) == u"column_matcher"_s; }));
    EXPECT_EQ(find<OutlinedDropdown>(runWizardFlowTop(*root), u"invalid_op_col_a"_s)->currentText(),
        u"Skip row"_s);
    test::pressKey(root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*root) == u"variable_input"_s; }));
    EXPECT_EQ(find<OutlinedTextField>(runWizardFlowTop(*root), u"var_var_m"_s)->text(), u"10"_s);
    // This is a new page with a new editor, so the pointer from the first pass must not be used
    // again.
    since = find<DateFilter>(runWizardFlowTop(*root), u"var_var_s"_s);
    EXPECT_EQ(
        find<OutlinedDropdown>(since, u"date_kind"_s)->currentText(), u"weeks ago/from now"_s);
    // The way back from the stored formula: -2 weeks is shown as 2 with the "weeks ago/from now"
    // kind.
    EXPECT_EQ(find<OutlinedTextField>(since, u"date_count_input"_s)->text(), u"2"_s);
    // Open at once this time, because the stored values already fill both variables.
    EXPECT_TRUE(find(runWizardFlowTop(*root), u"save_button"_s)->isEnabled());
    test::pressKey(root.get(), u"save_button"_s);
    ASSERT_TRUE(waitForRunDialog(*root));
    root->navigator()->popUntilFirst();
    settle();

    // An empty table: no matching, the same variables.
    test::runWithEmptyTable(*root, detail.id);
    test::typeInto(root.get(), u"empty_rows_input"_s, u"4"_s);
    test::pressKey(root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*root) == u"variable_input"_s; }));
    EXPECT_EQ(find<OutlinedTextField>(runWizardFlowTop(*root), u"var_var_m"_s)->text(), u"10"_s);
    test::pressKey(root.get(), u"save_button"_s);
    dialog = waitForRunDialog(*root);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->rowCount(), 4);
    // Even without a file, a row has one value for each of the three pipeline columns.
    EXPECT_EQ(dialog->rows()[3].values.size(), 3u);
    EXPECT_EQ(*dialog->variables().find(u"var_m"_s), u"10"_s);
}

} // namespace
} // namespace plenwick
