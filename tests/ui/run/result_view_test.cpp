// "View" of a written output, end to end: the table shows what the full build of the file
// gives, page by page, for every format; a page closed while the file loads, or a table
// closed after, neither stalls nor crashes, and a big table is let go of off the window.
#include "pipeline/io/processor_factory.h"
#include "pipeline/io/xlsx_test_writer.h"
#include "pipeline/output/file_saver.h"
#include "support/run_task.h"
#include "ui/kit/navigator.h"
#include "ui/models/result_table_model.h"
#include "ui/run/result_table.h"
#include "ui/run/run_flow_support.h"
#include "ui/run/run_picker.h"
#include "ui/ui_test_support.h"

#include <QCoro/QCoroTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace plenwick::result_view_test {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// Holds the bytes by copy and writes nothing when processed, as these tests look only at what is
// read back.
FileSaverPtr saverOf(const QString &extension, QByteArray bytes)
{
    auto saver = std::make_shared<FileSaver>(extension);
    saver->getStream = [bytes] { return ByteChunks { bytes }; };
    saver->processor = []() -> QCoro::Task<void> { co_return; };
    return saver;
}

// The texts of the full build of the file, as the view loads it.
std::vector<QStringList> builtTexts(
    const QString &extension, const QByteArray &bytes, const std::optional<QString> &sheet)
{
    // The expected texts come from the loaders themselves, run to the end without the view. The
    // tests thus compare two routes through the same bytes and need no hand-written table of
    // cells.
    std::unique_ptr<ProcessorService> loader
        = createProcessor(extension, ByteStream::fromBytes(bytes));
    runTask(loader->load());
    // The JSON loader is built without this step. For the others the configuration names the
    // sheet; a CSV case passes none.
    if (extension != u"json") {
        LoadTableConfig config;
        config.sheetName = sheet;
        loader->preprocess(config);
    }
    std::vector<QStringList> texts;
    for (const TableRow &row : loader->simpleBuild()) {
        QStringList cells;
        // A row may hold fewer values than there are headers. The missing ones become empty texts,
        // so a row has one text per header and can be indexed by column later.
        for (qsizetype column = 0; column < loader->headerNames().size(); ++column)
            cells.append(size_t(column) < row.values.size()
                    ? row.values[size_t(column)].defaultText()
                    : QString());
        texts.push_back(cells);
    }
    return texts;
}

struct ViewCase {
    const char *name;
    QString extension;
    QByteArray bytes;
    std::optional<QString> sheet; // a workbook's sheet to show
    bool picked; // chosen in the picker, the workbook having several
    QStringList headers;
    int rows;
};

void PrintTo(const ViewCase &c, std::ostream *out)
{
    *out << c.name;
}

// Its 45 rows make two full pages and one of five. The note has a line break, a comma and doubled
// quotes inside a quoted field, and n is left empty in rows divisible by three: row 3 has none,
// row 4 has 28.
QByteArray longCsv()
{
    QByteArray csv = "name,note,n\r\n";
    for (int row = 0; row < 45; ++row)
        csv += "row " + QByteArray::number(row) + ",\"line one\nline two, with \"\"quotes\"\"\","
            + (row % 3 ? QByteArray::number(row * 7) : QByteArray()) + "\r\n";
    return csv;
}

// Its 25 rows run five past the first page. The share mixes whole numbers and fractions (row 1
// gives 0.25, row 4 gives 1), and the lists, objects, nulls and a non-ASCII name test how nested
// values turn into text.
QByteArray nestedJson()
{
    QByteArray json = "[";
    for (int row = 0; row < 25; ++row) {
        json += row ? "," : "";
        json += R"({"id":)" + QByteArray::number(row) + R"(,"share":)"
            + QByteArray::number(row / 4.0) + R"(,"tags":["a",)" + QByteArray::number(row)
            + R"(,{"deep":[null,true]}],"who":{"name":"Zoë","at":null},"ok":)"
            + (row % 2 ? "true" : "false") + "}";
    }
    return json + "]";
}

// The two sheets have different headers and row counts, so showing the wrong one fails at once.
// The prices carry a number format: row 1 stores 1234.5 under a pattern with thousands separators
// and two decimals.
QByteArray severalSheets()
{
    return test::writtenWorkbook(false, [](lxw_workbook *workbook) {
        lxw_format *money = workbook_add_format(workbook);
        format_set_num_format(money, "#,##0.00");
        lxw_worksheet *first = workbook_add_worksheet(workbook, "First");
        worksheet_write_string(first, 0, 0, "only", nullptr);
        lxw_worksheet *second = workbook_add_worksheet(workbook, "Second");
        worksheet_write_string(second, 0, 0, "item", nullptr);
        worksheet_write_string(second, 0, 1, "price", nullptr);
        for (int row = 1; row <= 30; ++row) {
            worksheet_write_string(second, lxw_row_t(row), 0, "thing", nullptr);
            worksheet_write_number(second, lxw_row_t(row), 1, 1234.5 * row, money);
        }
    });
}

// Only the first and fourth columns have a header, and most rows hold nothing. The last written
// cell is at row index 40, so with the header at 0 the case expects 40 rows, the blank ones
// included, under the two headers a and d.
QByteArray sparseSheet()
{
    return test::writtenWorkbook(true, [](lxw_workbook *workbook) {
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Sparse");
        worksheet_write_string(sheet, 0, 0, "a", nullptr);
        worksheet_write_string(sheet, 0, 3, "d", nullptr);
        worksheet_write_number(sheet, 22, 3, 4, nullptr);
        worksheet_write_boolean(sheet, 40, 0, 1, nullptr);
    });
}

class ViewCases : public testing::TestWithParam<ViewCase> {};

// Loads the file as the view does, shows it in a grid, pages the model to its end and then
// compares its cells with the texts of the full build. Paging comes first because a row has no
// index in the model until it has been fetched.
TEST_P(ViewCases, ShowTheFullBuildsTextsPageByPage)
{
    const ViewCase &c = GetParam();
    test::Shell shell;
    std::unique_ptr<Plenwick> root = shell.showRoot({ 412, 900 });
    auto result = std::make_shared<std::optional<ViewData>>();
    auto finished = std::make_shared<bool>(false);
    auto viewing
        = [](QWidget *context, FileSaverPtr saver, std::shared_ptr<std::optional<ViewData>> into,
              std::shared_ptr<bool> done) -> QCoro::Task<void> {
        *into = co_await prepareViewData(context, false, saver);
        *done = true;
    };
    viewing(test::listOf(*root), saverOf(c.extension, c.bytes), result, finished);
    // With several sheets the load stops at the picker and would not finish until one is chosen,
    // so the click has to come before the wait for the flag.
    if (c.picked) {
        ASSERT_TRUE(test::waitUntil([&] { return test::openDialog(*root, u"sheet_picker"_s); }));
        find<QPushButton>(test::openDialog(*root, u"sheet_picker"_s), u"sheet_"_s + *c.sheet)
            ->click();
    }
    ASSERT_TRUE(test::waitUntil([&] { return *finished; }));
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->headers, c.headers);

    auto showing = [](QWidget *context, ViewData data) -> QCoro::Task<void> {
        TableGrid grid(std::move(data.rows), std::move(data.headers), false);
        co_await grid.show(context);
    };
    // The view data is moved out of the result here, so the checks below compare against the
    // case's own headers and row count.
    const std::shared_ptr<test::Outcome> shown
        = test::watch(showing(test::listOf(*root), std::move(**result)));
    settle();
    auto *grid = find<QTableView>(root.get(), u"table_grid"_s);
    ASSERT_TRUE(grid);
    QAbstractItemModel *model = grid->model();
    ASSERT_EQ(model->columnCount(), c.headers.size());
    for (int column = 0; column < c.headers.size(); ++column)
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), c.headers[column]);
    // Twenty rows a page, the last one short, fetched as the view asks and then to the end.
    auto *paged = qobject_cast<ResultTableModel *>(model);
    ASSERT_TRUE(paged);
    // The view may fetch further pages by itself to fill its height, so the count is not fixed at
    // one. The row count is checked against the pages fetched so far: three pages of a 45-row file
    // give min(45, 60), which is 45.
    EXPECT_GE(paged->pagesFetched(), 1);
    EXPECT_EQ(model->rowCount(), std::min(c.rows, paged->pagesFetched() * gridPageSize));
    while (model->canFetchMore({})) {
        model->fetchMore({});
        EXPECT_EQ(model->rowCount(), std::min(c.rows, paged->pagesFetched() * gridPageSize));
    }
    EXPECT_EQ(model->rowCount(), c.rows);
    // Rounds up to whole pages: with pages of twenty, 45 rows take (45 + 19) / 20 = 3 and 25 rows
    // take 2. The empty array works out to 0, but its first fetch still counts, hence the minimum
    // of one.
    EXPECT_EQ(paged->pagesFetched(), std::max(1, (c.rows + gridPageSize - 1) / gridPageSize));
    const std::vector<QStringList> texts = builtTexts(c.extension, c.bytes, c.sheet);
    ASSERT_EQ(int(texts.size()), c.rows);
    for (int row = 0; row < c.rows; ++row) {
        for (int column = 0; column < c.headers.size(); ++column) {
            const QModelIndex index = model->index(row, column);
            // A cell displays a shortened text while its tooltip carries the full one, so both are
            // compared, the first through the same firstLines the expectation is defined by.
            EXPECT_EQ(model->data(index).toString(), firstLines(texts[size_t(row)][column]))
                << row << "," << column;
            EXPECT_EQ(model->data(index, Qt::ToolTipRole).toString(), texts[size_t(row)][column])
                << row << "," << column;
        }
    }
    for (auto *button : root->findChildren<QPushButton *>())
        if (button->text() == u"Done"_s && button->isVisible())
            button->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown->done; }));
}

// The sparse workbook names its sheet for the full build but is not marked as picked, because a
// workbook of one sheet opens without the picker.
INSTANTIATE_TEST_SUITE_P(ResultView, ViewCases,
    testing::Values(ViewCase { "csvOfThreePages", u"csv"_s, longCsv(), std::nullopt, false,
                        { u"name"_s, u"note"_s, u"n"_s }, 45 },
        ViewCase { "jsonNested", u"json"_s, nestedJson(), std::nullopt, false,
            { u"id"_s, u"share"_s, u"tags"_s, u"who"_s, u"ok"_s }, 25 },
        ViewCase { "jsonEmptyArray", u"json"_s, "[]", std::nullopt, false, {}, 0 },
        ViewCase { "workbookPickedSheet", u"xlsx"_s, severalSheets(), u"Second"_s, true,
            { u"item"_s, u"price"_s }, 30 },
        ViewCase {
            "sparseSheet", u"xlsx"_s, sparseSheet(), u"Sparse"_s, false, { u"a"_s, u"d"_s }, 40 }),
    [](const auto &info) { return std::string(info.param.name); });

// A file whose content is held back until the test lets it go, so that the page can close
// while the view still waits for it.
struct HeldContent {
    std::promise<void> release;
    // Taken from the promise above, which must therefore be declared first. It is a shared future
    // because waiting on it leaves it usable for another wait.
    std::shared_future<void> released = release.get_future().share();
    // Atomic because it is set where the content is read and polled by the test, which may be
    // different threads.
    std::atomic<bool> asked = false;
    bool letGo = false;

    // A test that stops early lets the worker go too.
    ~HeldContent() { letGoOfIt(); }
    // May be called more than once: the exchange returns the old flag, so the promise is set the
    // first time only. Setting a promise twice throws, and the destructor calls this again after a
    // test has done so.
    void letGoOfIt()
    {
        if (!std::exchange(letGo, true))
            release.set_value();
    }

    FileSaverPtr saver(const QString &extension, QByteArray bytes)
    {
        auto saver = std::make_shared<FileSaver>(extension);
        // Captures this, so the held content must outlive the load. The wait blocks the thread
        // that reads the content, so the test works only while that is not its own thread, which
        // has to go on to release it.
        saver->getStream = [this, bytes] {
            asked = true;
            released.wait();
            return ByteChunks { bytes };
        };
        saver->processor = []() -> QCoro::Task<void> { co_return; };
        return saver;
    }
};

struct ClosedCase {
    const char *name;
    QString extension;
    QByteArray bytes;
};

void PrintTo(const ClosedCase &c, std::ostream *out)
{
    *out << c.name;
}

class ClosedWhileLoading : public testing::TestWithParam<ClosedCase> {};

// Closes the page while the content is held back, then lets the load complete. Although the bytes
// arrive intact, the result must stay empty, since there is no page left to show it on.
TEST_P(ClosedWhileLoading, EndsQuietlyWithoutALoader)
{
    test::Shell shell;
    std::unique_ptr<Plenwick> root = shell.showRoot({ 412, 900 });
    auto *page = new QWidget;
    page->setObjectName(u"viewing_page"_s);
    test::watch(root->navigator()->push(page));
    settle();
    HeldContent held;
    auto result = std::make_shared<std::optional<ViewData>>();
    auto finished = std::make_shared<bool>(false);
    auto viewing
        = [](QWidget *context, FileSaverPtr saver, std::shared_ptr<std::optional<ViewData>> into,
              std::shared_ptr<bool> done) -> QCoro::Task<void> {
        *into = co_await prepareViewData(context, false, saver);
        *done = true;
    };
    viewing(page, held.saver(GetParam().extension, GetParam().bytes), result, finished);
    // Closing the page before the content was asked for would test a load that had not begun.
    ASSERT_TRUE(test::waitUntil([&] { return held.asked.load(); }));
    EXPECT_TRUE(test::hasLoader(*root));
    root->navigator()->popUntilFirst();
    settle();
    held.letGoOfIt();
    ASSERT_TRUE(test::waitUntil([&] { return *finished; }));
    settle();
    EXPECT_FALSE(*result);
    EXPECT_FALSE(test::hasLoader(*root));
    EXPECT_EQ(test::errorText(*root), QString());
    EXPECT_EQ(root->navigator()->depth(), 1);
}

INSTANTIATE_TEST_SUITE_P(ResultView, ClosedWhileLoading,
    testing::Values(ClosedCase { "csv", u"csv"_s, test::csvOf(3, 500) },
        ClosedCase { "json", u"json"_s, R"([{"a":1},{"a":2}])" },
        ClosedCase { "workbook", u"xlsx"_s, test::twoSheetWorkbook() }),
    [](const auto &info) { return std::string(info.param.name); });

// A stream that hands its bytes over only once let go, so that a load is under way when the
// page closes.
class HeldStream final : public ByteStream {
public:
    // Gives its bytes as one chunk and then reports the end. The flag is shared with the test,
    // which sets it to let the bytes go.
    HeldStream(QByteArray bytes, std::shared_ptr<bool> released) :
        m_bytes(std::move(bytes)), m_released(std::move(released))
    {
    }

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        if (m_done)
            co_return std::nullopt;
        std::shared_ptr<bool> released = m_released;
        // Sleeps between looks instead of blocking, so the event loop keeps turning and the test
        // can close the page in the meantime.
        while (!*released)
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        // Marked before the bytes are moved out, so a later call reports the end and does not hand
        // over an emptied array.
        m_done = true;
        co_return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    std::shared_ptr<bool> m_released;
    bool m_done = false;
};

// Here the load is suspended inside its stream, not blocked while fetching the content, and it
// starts from filePicked. The page's callback must not run once the page is gone, even though the
// load itself succeeds.
TEST_P(ClosedWhileLoading, ThePageGoneMidLoadIsToldNothing)
{
    test::Shell shell;
    std::unique_ptr<Plenwick> root = shell.showRoot({ 412, 900 });
    auto *page = new QWidget;
    test::watch(root->navigator()->push(page));
    settle();
    auto released = std::make_shared<bool>(false);
    auto picked = std::make_shared<bool>(false);
    // Does nothing but note that it was called, which is what must not happen.
    const OnPicked onPicked
        = [picked](QWidget *, QString, std::shared_ptr<ProcessorService>) -> QCoro::Task<void> {
        *picked = true;
        co_return;
    };
    const std::shared_ptr<test::Outcome> loading = test::watch(filePicked(page, u"out"_s,
        std::make_unique<HeldStream>(GetParam().bytes, released), GetParam().extension, onPicked));
    settle();
    EXPECT_TRUE(test::hasLoader(*root));
    root->navigator()->popUntilFirst();
    settle();
    *released = true;
    // The load has to end by itself after the release; a task left hanging would fail here.
    ASSERT_TRUE(test::waitUntil([&] { return loading->done; }));
    settle();
    EXPECT_FALSE(*picked);
    EXPECT_FALSE(test::hasLoader(*root));
    EXPECT_EQ(test::errorText(*root), QString());
}

// Rows that note the thread that lets go of them.
class WatchedRows final : public RowSource {
public:
    explicit WatchedRows(std::shared_ptr<std::atomic<int>> freedOn) : m_freedOn(std::move(freedOn))
    {
    }
    // The flag starts at 0, so a nonzero value also tells that the rows have been freed at all.
    ~WatchedRows() override { *m_freedOn = QThread::currentThread() == qApp->thread() ? 1 : 2; }

    qsizetype rowCount() const override { return 45; }
    QString cellText(qsizetype row, qsizetype column) const override
    {
        return u"%1/%2"_s.arg(row).arg(column);
    }

private:
    std::shared_ptr<std::atomic<int>> m_freedOn;
};

TEST(ResultView, AClosedTableIsLetGoOfOffTheWindowsThread)
{
    test::Shell shell;
    std::unique_ptr<Plenwick> root = shell.showRoot({ 412, 900 });
    auto freedOn = std::make_shared<std::atomic<int>>(0); // 1: the window's thread, 2: another
    auto showing
        = [](QWidget *context, std::shared_ptr<const RowSource> rows) -> QCoro::Task<void> {
        TableGrid grid(std::move(rows), { u"a"_s, u"b"_s }, false);
        co_await grid.show(context);
    };
    // The rows are created in the call and the test keeps no reference to them. One held here
    // would delay their release and make the test's own thread the one that frees them.
    const std::shared_ptr<test::Outcome> shown
        = test::watch(showing(test::listOf(*root), std::make_shared<WatchedRows>(freedOn)));
    settle();
    auto *grid = find<QTableView>(root.get(), u"table_grid"_s);
    ASSERT_TRUE(grid);
    // Row 19 is the last of the first page of twenty, so it can be read without fetching more.
    EXPECT_EQ(grid->model()->data(grid->model()->index(19, 1)).toString(), u"19/1"_s);
    for (auto *button : root->findChildren<QPushButton *>())
        if (button->text() == u"Done"_s && button->isVisible())
            button->click();
    // Waits for both, as the rows may be freed on the other thread some time after the sheet's
    // task has ended.
    ASSERT_TRUE(test::waitUntil([&] { return shown->done && *freedOn != 0; }));
    EXPECT_EQ(*freedOn, 2);
}

} // namespace plenwick::result_view_test
