/*
 * Drives the column matcher through its real widgets, from the parsed file to the rows handed to
 * the run dialog. Each test loads a CSV, pushes the matcher over a root window with MatcherPage,
 * works its controls by object name and then checks the shared run settings, the rows or the
 * stored data. Saving is asynchronous, so the tests wait for the next dialog or an error message
 * before they look. Further cases cover files read from disk, saving to a service, stage tests and
 * shared runs.
 */
#include "pipeline/io/csv_processor.h"
#include "pipeline/io/processor_error.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "ui/kit/column_selector.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/push_widget.h"
#include "ui/run/column_matcher.h"
#include "ui/run/run_dialog.h"
#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// Takes the steps in the order the processor is used here: load the bytes, then preprocess with
// default settings. The matcher is always opened on a processor that has been through both.
std::shared_ptr<CsvProcessorService> preprocessedCsv(const QByteArray &csv)
{
    auto processor = std::make_shared<CsvProcessorService>(ByteStream::fromBytes(csv));
    runTask(processor->load());
    processor->preprocess(LoadTableConfig());
    return processor;
}

ColumnPtr column(const QString &id, const QString &name, ColumnType type)
{
    return std::make_shared<TableColumn>(name, type, id);
}

// A matcher pushed over the list of a shown root.
struct MatcherPage {
    // Held by reference, so a test declares its Shell before the page; the page and its root are
    // then destroyed first.
    test::Shell &shell;
    std::unique_ptr<Plenwick> root;
    // Shared with the matcher, which lets a test set flags such as isTest before opening and read
    // the mapping afterwards.
    std::shared_ptr<RuntimeConfig> config = std::make_shared<RuntimeConfig>();
    // Set by open and watches the pushed page; its done flag tells when the matcher has been
    // closed.
    std::shared_ptr<test::Outcome> pushed;

    explicit MatcherPage(test::Shell &s, QSize size = { 420, 800 }) :
        shell(s), root(s.showRoot(size))
    {
    }

    // Pushes the matcher and lets the events settle before looking it up. The result is null if no
    // matcher is open, so callers assert on it first.
    ColumnMatcher *open(
        const PipelineDetail &detail, std::shared_ptr<ProcessorService> processor, bool wide)
    {
        pushed = test::watch(pushWidget(root->home(), wide,
            new ColumnMatcher(
                { detail, config, std::move(processor), shell.servicePack.get(), wide })));
        settle();
        return qobject_cast<ColumnMatcher *>(test::openDialog(*root, u"column_matcher"_s));
    }

    // Whatever lies on top of the navigator, which may be a sheet or the run dialog. control, in
    // contrast, searches inside the matcher even when something covers it.
    QWidget *top() { return root->navigator()->topContent(); }
    template <typename T = QWidget> T *control(const QString &key)
    {
        return find<T>(test::openDialog(*root, u"column_matcher"_s), key);
    }
    void chooseRule(const QString &columnId, int index)
    {
        QComboBox *box = control<OutlinedDropdown>(u"invalid_op_"_s + columnId)->comboBox();
        box->setCurrentIndex(index);
        // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the
        // signal is sent by hand to make the choice count.
        Q_EMIT box->activated(index);
        settle();
    }
};

// One column of each type. The names differ from the CSV headers in letter case only, so they
// match without help, and the date format expects text like 2020-01-02.
PipelineDetail typedPipeline()
{
    PipelineDetail detail = test::runnablePipeline(u"Typed"_s);
    detail.input.columns.clear();
    detail.input.columns.push_back(column(u"t"_s, u"name"_s, ColumnType::text));
    detail.input.columns.push_back(column(u"n"_s, u"amount"_s, ColumnType::number));
    detail.input.columns.push_back(column(u"d"_s, u"day"_s, ColumnType::date));
    detail.input.columns.back()->format = u"{::yyyy}-{::MM}-{::dd}"_s;
    return detail;
}

// Row A is valid, row B has a bad number and row C a bad date, so each rule can be seen to act on
// one row alone. cleanCsv holds just the valid row.
const QByteArray typedCsv = "Name,AMOUNT,Day\nA,1,2020-01-02\nB,n/a,2020-01-03\nC,3,31/02/2020\n";
const QByteArray cleanCsv = "Name,AMOUNT,Day\nA,1,2020-01-02\n";

TEST(ColumnMatcher, CardsOfferTheRulesOfTheirType)
{
    test::Shell shell;
    MatcherPage page(shell);
    ColumnMatcher *matcher = page.open(typedPipeline(), preprocessedCsv(typedCsv), false);
    ASSERT_TRUE(matcher);
    // Text accepts every cell, so its card has no rule for invalid values.
    EXPECT_FALSE(page.control(u"invalid_op_t"_s));
    EXPECT_EQ(page.control<OutlinedDropdown>(u"invalid_op_n"_s)->items(),
        (QStringList { u"Stop execution"_s, u"Skip row"_s, u"Set to empty"_s, u"Set to 0"_s }));
    EXPECT_EQ(page.control<OutlinedDropdown>(u"invalid_op_d"_s)->items(),
        (QStringList { u"Stop execution"_s, u"Skip row"_s, u"Set to empty"_s }));
    EXPECT_EQ(
        page.control<OutlinedDropdown>(u"invalid_op_n"_s)->currentText(), u"Stop execution"_s);
    // Matched by letter case: "AMOUNT" feeds "amount".
    EXPECT_EQ(page.control<ColumnSelector>(u"file_column_n"_s)->shownText(), u"AMOUNT"_s);
    // Index 3 is "Set to 0", which the number column offers and the date column does not.
    page.chooseRule(u"n"_s, 3);
    EXPECT_EQ(page.config->mapColumnConfig.find(u"n"_s)->invalidOp, InvalidOp::setZero);
    // Switching the match off hides its controls and keeps the choice.
    page.control<QAbstractButton>(u"match_enable_n"_s)->click();
    settle();
    EXPECT_FALSE(page.control(u"file_column_n"_s)->isVisible());
    EXPECT_FALSE(page.config->mapColumnConfig.find(u"n"_s)->enable);
    EXPECT_EQ(page.config->mapColumnConfig.find(u"n"_s)->fileIndex, 1);
}

TEST(ColumnMatcher, WideCardsPickTheFileColumnFromADropDown)
{
    test::Shell shell;
    MatcherPage page(shell, { 1280, 860 });
    ASSERT_TRUE(page.open(typedPipeline(), preprocessedCsv(typedCsv), true));
    auto *selector = page.control<ColumnSelector>(u"file_column_t"_s);
    ASSERT_EQ(selector->look(), ColumnSelector::Look::dropdown);
    QComboBox *box = selector->dropdown()->comboBox();
    EXPECT_EQ(box->currentText(), u"Name"_s);
    // Moves the text column from its matched "Name" to the third file column, "Day", again sending
    // the signal a user's pick would send.
    box->setCurrentIndex(2);
    Q_EMIT box->activated(2);
    settle();
    EXPECT_EQ(page.config->mapColumnConfig.find(u"t"_s)->fileIndex, 2);
    EXPECT_EQ(selector->shownText(), u"Day"_s);
    // The same control after the card's re-sync.
    EXPECT_EQ(page.control<ColumnSelector>(u"file_column_t"_s)->dropdown()->comboBox(), box);
}

TEST(ColumnMatcher, PreviewListsTheFirstFiftyCellsOfTheChosenColumn)
{
    // The fourth header is empty, and the 120 rows exceed what the preview may show.
    QByteArray csv = "c1,c2,c3,\"\"\n";
    for (int row = 1; row <= 120; ++row) {
        // Row 2 is ragged: it has no fourth cell.
        csv += row == 2 ? QByteArray("a,b\n") : "a,b,c,v" + QByteArray::number(row) + "\n";
    }
    test::Shell shell;
    MatcherPage page(shell);
    PipelineDetail detail = test::runnablePipeline(u"Preview"_s);
    ColumnMatcher *matcher = page.open(detail, preprocessedCsv(csv), false);
    ASSERT_TRUE(matcher);
    const QString id = detail.input.columns[0]->id;
    page.control<QAbstractButton>(u"match_enable_"_s + id)->click();
    settle();
    // The preview stays disabled as long as the enabled match has no file column.
    EXPECT_FALSE(page.control(u"preview_"_s + id)->isEnabled());
    auto *selector = page.control<ColumnSelector>(u"file_column_"_s + id);
    test::tap(selector->field()->lineEdit());
    settle();
    // The narrow layout picks from a separate list of tiles, so the tile is looked up in the top
    // content and not in the matcher.
    QWidget *tile = find(page.top(), u"column_pick_3"_s);
    ASSERT_TRUE(tile);
    test::tap(tile);
    settle();
    // A column without a header is shown by its zero-based index, so the fourth one reads "Column
    // 3".
    EXPECT_EQ(selector->shownText(), u"Column 3"_s);
    EXPECT_EQ(page.config->mapColumnConfig.find(id)->fileIndex, 3);
    ASSERT_TRUE(page.control(u"preview_"_s + id)->isEnabled());
    page.control<QAbstractButton>(u"preview_"_s + id)->click();
    settle();
    QWidget *sheet = find(page.top(), u"preview_sheet"_s);
    ASSERT_TRUE(sheet);
    const auto rows = sheet->findChildren<QWidget *>(u"preview_row"_s);
    ASSERT_EQ(rows.size(), 50);
    EXPECT_EQ(rows.front()->property("row").toInt(), 1);
    EXPECT_EQ(rows.front()->property("value").toString(), u"v1"_s);
    // The ragged row keeps its place with an empty cell; leaving it out would shift later values
    // away from their row numbers.
    EXPECT_EQ(rows[1]->property("value").toString(), u""_s);
    EXPECT_EQ(rows.back()->property("row").toInt(), 50);
    EXPECT_EQ(rows.back()->property("value").toString(), u"v50"_s);
}

// One pair of rules applied to typedCsv, with either the resulting rows or the error that stops
// the build.
struct RuleCase {
    const char *name;
    int numberRule; // index into the number rules
    int dateRule;
    std::vector<QStringList> rows; // name, amount, day as text; empty with an error
    // An empty text, not a null pointer, stands for no error, because the test looks at its first
    // character.
    const char *error;
};

void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.name;
}

class MatcherRules : public testing::TestWithParam<RuleCase> {};

// Turns a cell into comparable text. Dates are cut to ten characters, which leaves "2020-01-02"
// without the time, and numbers print as "1" instead of with decimals.
QString cellText(const Value &value)
{
    if (value.isText())
        return value.text();
    if (value.isDateTime())
        return value.dateTime().defaultText().left(10);
    if (value.isDouble())
        return QString::number(value.toDouble());
    return value.defaultText();
}

TEST_P(MatcherRules, BuildTheRowsOrStopWithTheConversionMessage)
{
    const RuleCase &c = GetParam();
    test::Shell shell;
    MatcherPage page(shell);
    const PipelineDetail detail = typedPipeline();
    // The pipeline is put into the shell's storage before the matcher opens, as in the other tests
    // here that save an own run without a service.
    test::seedPipeline(shell, detail);
    ASSERT_TRUE(page.open(detail, preprocessedCsv(typedCsv), false));
    page.chooseRule(u"n"_s, c.numberRule);
    page.chooseRule(u"d"_s, c.dateRule);
    test::pressKey(page.root.get(), u"save_button"_s);
    // Waits for either outcome, so that a case ending in an unexpected error fails on the
    // comparison and not by running out of time.
    ASSERT_TRUE(test::waitUntil([&] {
        return test::topName(*page.root) == u"run_dialog"_s
            || !test::errorText(*page.root).isEmpty();
    }));
    if (*c.error) {
        EXPECT_EQ(test::errorText(*page.root), QString::fromUtf8(c.error));
        test::dismissError(*page.root);
        // After a failed build the user is back on the matcher with no loader left over, and can
        // choose another rule.
        EXPECT_EQ(test::topName(*page.root), u"column_matcher"_s);
        EXPECT_FALSE(test::hasLoader(*page.root));
        return;
    }
    auto *dialog = qobject_cast<RunWidget *>(page.top());
    ASSERT_TRUE(dialog);
    std::vector<QStringList> rows;
    for (const TableRow &row : dialog->rows()) {
        QStringList cells;
        for (const Value &value : row.values)
            cells.append(cellText(value));
        rows.push_back(cells);
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_FALSE(test::hasLoader(*page.root));
}

// The rule of the other column is set to skip in the stop cases, so only the tested column can end
// the build. With zero and skip, row B gets amount 0 and row C is dropped for its date, which
// leaves two rows.
INSTANTIATE_TEST_SUITE_P(ColumnMatcher, MatcherRules,
    testing::Values(
        RuleCase { "stop_on_the_number", 0, 1, {}, "#ERROR: Invald number n/a(String)" },
        RuleCase { "stop_on_the_date", 1, 0, {}, "#ERROR: Invalid date 31/02/2020(String)" },
        RuleCase { "skip_both", 1, 1, { { u"A"_s, u"1"_s, u"2020-01-02"_s } }, "" },
        RuleCase { "set_empty_both", 2, 2,
            { { u"A"_s, u"1"_s, u"2020-01-02"_s }, { u"B"_s, u""_s, u"2020-01-03"_s },
                { u"C"_s, u"3"_s, u""_s } },
            "" },
        RuleCase { "set_zero_and_skip", 3, 1,
            { { u"A"_s, u"1"_s, u"2020-01-02"_s }, { u"B"_s, u"0"_s, u"2020-01-03"_s } }, "" }),
    [](const auto &info) { return std::string(info.param.name); });

// A file the matcher's loader reads from disk: the build gives the file's memory back as it
// goes, and a failed build or a cancelled run reads the file again, so the matcher can
// preview it and build once more.
struct ReleasedFileCase {
    const char *name;
    bool fileRemoved; // before the failed build's reread
    const char *rereadError; // the start of the second error shown, "" for none
};

void PrintTo(const ReleasedFileCase &c, std::ostream *os)
{
    *os << c.name;
}

class MatcherReleasedFile : public testing::TestWithParam<ReleasedFileCase> {};

TEST_P(MatcherReleasedFile, AFailedBuildReadsTheFileAgain)
{
    const ReleasedFileCase &c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"typed.csv"_s);
    {
        // The inner block closes the file, so the text is written out before the processor opens
        // the same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(typedCsv);
    }
    auto processor = std::make_shared<CsvProcessorService>(ByteStream::fromFile(path));
    runTask(processor->load());
    processor->preprocess(LoadTableConfig());
    // Only a processor that can read its source again suits this test; the bytes used by the other
    // tests have no file behind them.
    ASSERT_TRUE(processor->canReloadAfterRelease());

    test::Shell shell;
    MatcherPage page(shell);
    const PipelineDetail detail = typedPipeline();
    test::seedPipeline(shell, detail);
    ASSERT_TRUE(page.open(detail, processor, false));
    // Removed only after loading, so the first build still has its data and reaches the bad
    // number; the reread that follows is what fails.
    if (c.fileRemoved) {
        ASSERT_TRUE(QFile::remove(path));
    }
    // The number column stops at "n/a".
    test::pressKey(page.root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !test::errorText(*page.root).isEmpty(); }));
    EXPECT_EQ(test::errorText(*page.root), u"#ERROR: Invald number n/a(String)"_s);
    test::dismissError(*page.root);
    // The conversion error comes first and must be dismissed before the reread error can be seen.
    if (*c.rereadError) {
        ASSERT_TRUE(test::waitUntil([&] { return !test::errorText(*page.root).isEmpty(); }));
        EXPECT_TRUE(test::errorText(*page.root).startsWith(QString::fromUtf8(c.rereadError)))
            << test::errorText(*page.root).toStdString();
        test::dismissError(*page.root);
        // With the build having released the data and the reread failed, asking for a column
        // throws instead of returning an empty list.
        EXPECT_THROW(processor->columnData(0), ProcessorError);
        EXPECT_EQ(test::topName(*page.root), u"column_matcher"_s);
        // A preview of the file that is gone says so.
        page.control<QAbstractButton>(u"preview_t"_s)->click();
        ASSERT_TRUE(test::waitUntil([&] { return !test::errorText(*page.root).isEmpty(); }));
        EXPECT_TRUE(test::errorText(*page.root).contains(u"let go"_s));
        test::dismissError(*page.root);
        return;
    }
    EXPECT_EQ(test::topName(*page.root), u"column_matcher"_s);
    EXPECT_FALSE(test::hasLoader(*page.root));
    // The file is back: its preview reads, and skipping the bad cells builds the run.
    EXPECT_EQ(processor->columnData(0), (QStringList { u"A"_s, u"B"_s, u"C"_s }));
    // Rule 1 skips the row. B falls out for its number and C for its date, so the run gets the
    // single row A with amount 1.
    page.chooseRule(u"n"_s, 1);
    page.chooseRule(u"d"_s, 1);
    test::pressKey(page.root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*page.root) == u"run_dialog"_s; }));
    auto *dialog = qobject_cast<RunWidget *>(page.top());
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->rows().size(), 1u);
    EXPECT_EQ(cellText(dialog->rows()[0].values[1]), u"1"_s);
    // The run holds the rows, not the file; cancelled, it leaves the matcher with the file
    // read again.
    EXPECT_THROW(processor->columnData(0), ProcessorError);
    // Cancelling starts another read of the file, so the wait covers the return to the matcher and
    // the end of the loader before the data is checked.
    test::press(page.root.get(), u"run_cancel"_s);
    ASSERT_TRUE(test::waitUntil([&] {
        return test::topName(*page.root) == u"column_matcher"_s && !test::hasLoader(*page.root);
    }));
    EXPECT_EQ(processor->columnData(0), (QStringList { u"A"_s, u"B"_s, u"C"_s }));
    EXPECT_TRUE(test::errorText(*page.root).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(ColumnMatcher, MatcherReleasedFile,
    testing::Values(ReleasedFileCase { "file_still_there", false, "" },
        ReleasedFileCase { "file_removed", true, "cannot open the file" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ColumnMatcher, NextStoresTheMappingLocally)
{
    test::Shell shell;
    MatcherPage page(shell);
    const PipelineDetail detail = typedPipeline();
    test::seedPipeline(shell, detail);
    ASSERT_TRUE(page.open(detail, preprocessedCsv(cleanCsv), false));
    page.chooseRule(u"n"_s, 2);
    test::pressKey(page.root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*page.root) == u"run_dialog"_s; }));
    // Read back from the shell's storage and not from page.config, so this proves that the mapping
    // was saved, including the file columns that were matched automatically.
    const auto stored = test::storedRuntime(shell, detail.id);
    ASSERT_TRUE(stored);
    ASSERT_TRUE(stored->mapColumnConfig.find(u"n"_s));
    EXPECT_EQ(stored->mapColumnConfig.find(u"n"_s)->invalidOp, InvalidOp::setEmpty);
    EXPECT_EQ(stored->mapColumnConfig.find(u"d"_s)->fileIndex, 2);
    EXPECT_TRUE(shell.eventNames().contains(u"OpenColumnMatcher"_s));
    EXPECT_TRUE(shell.eventNames().contains(u"FinishColumnMatcher"_s));
    // The matcher stays below the run dialog.
    EXPECT_TRUE(test::openDialog(*page.root, u"column_matcher"_s));
}

TEST(ColumnMatcher, NextPostsTheSettingsToTheService)
{
    FakeService service;
    PipelineDetail detail = typedPipeline();
    service.addPipeline(detail.id, detail.toJson());
    // This shell points at the fake service and gets a token before the matcher opens; the other
    // tests here do without both.
    test::Shell shell({}, {}, service.baseAddress());
    runTask(shell.servicePack->setToken(u"token"_s));
    MatcherPage page(shell);
    ASSERT_TRUE(page.open(detail, preprocessedCsv(cleanCsv), false));
    test::pressKey(page.root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*page.root) == u"run_dialog"_s; }));
    const auto posts = service.requests(u"POST"_s, u"/v1/runtimes/"_s + detail.id);
    // Exactly one request is expected, and the ASSERT also protects the index below. The amount
    // column is posted with fileIndex 1, its place in the CSV header.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].json()["mapColumnConfig"]["n"]["fileIndex"], 1);
}

// A stage test ends with the matcher closing itself instead of opening the run dialog. The typed
// CSV still has its bad cells and the rules are left at "Stop execution", yet the page finishes.
TEST(ColumnMatcher, InAStageTestItMarksTheTestReadyAndStoresNothing)
{
    test::Shell shell;
    MatcherPage page(shell);
    // Set before the matcher is opened, as it shares this config.
    page.config->isTest = true;
    const PipelineDetail detail = typedPipeline();
    ASSERT_TRUE(page.open(detail, preprocessedCsv(typedCsv), false));
    test::pressKey(page.root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return page.pushed->done; }));
    EXPECT_TRUE(page.config->testReady);
    // A depth of 1 means that just the root page is left on the navigator.
    EXPECT_EQ(page.root->navigator()->depth(), 1);
    EXPECT_FALSE(test::storedRuntime(shell, detail.id));
}

// The variable ids the share presets, and the dialog expected on top after saving.
struct ColumnMatcherSharedCase {
    const char *name;
    QStringList presets;
    const char *top;
};

void PrintTo(const ColumnMatcherSharedCase &c, std::ostream *os)
{
    *os << c.name;
}

class MatcherSharedRuns : public testing::TestWithParam<ColumnMatcherSharedCase> {};

TEST_P(MatcherSharedRuns, PresetsDecideWhetherVariablesAreAsked)
{
    test::Shell shell;
    MatcherPage page(shell);
    const PipelineDetail detail = test::runnablePipeline(u"Shared"_s, { u"v1"_s, u"v2"_s });
    page.config->share = Share();
    // The presets are empty texts on purpose: having the key is enough for a variable to count as
    // given. With both v1 and v2 present the run dialog opens directly, and with v2 absent the
    // variable form comes first.
    for (const QString &id : GetParam().presets)
        page.config->share->variables[id.toStdString()] = "";
    ASSERT_TRUE(page.open(detail, preprocessedCsv("track\nA\n"), false));
    test::pressKey(page.root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil(
        [&] { return test::topName(*page.root) == QString::fromUtf8(GetParam().top); }));
    // A shared run must not leave its mapping in the stored settings of the pipeline, whichever
    // dialog follows.
    EXPECT_FALSE(test::storedRuntime(shell, detail.id));
}

INSTANTIATE_TEST_SUITE_P(ColumnMatcher, MatcherSharedRuns,
    testing::Values(ColumnMatcherSharedCase { "all_preset", { u"v1"_s, u"v2"_s }, "run_dialog" },
        ColumnMatcherSharedCase { "one_missing", { u"v1"_s }, "variable_input" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
