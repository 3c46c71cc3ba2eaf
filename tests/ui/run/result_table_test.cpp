/*
 * Tests the way from a written output to a table on screen: which addresses count as pictures, how
 * a file's bytes become headers and rows, and how the grid pages its rows and loads their
 * pictures. The loading tests run prepareViewData on in-memory bytes and wait for a result, a
 * sheet picker or an error. The grid tests build rows directly and serve pictures from a loopback
 * server. The image host address is shared state, so a guard object sets it and puts it back.
 */
#include "pipeline/io/xlsx_test_writer.h"
#include "pipeline/output/file_saver.h"
#include "pipeline/services/image_host.h"
#include "support/loopback_http_server.h"
#include "ui/kit/navigator.h"
#include "ui/kit/picture_view.h"
#include "ui/run/result_table.h"
#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// Points the image host at an address for one test.
class ImageHost {
public:
    // The old address is read in the initialiser, before the body replaces it, so the destructor
    // has the right value to restore. Nested guards would unwind in the right order.
    explicit ImageHost(const QString &address) : m_previous(imageHostBaseAddress())
    {
        setImageHostBaseAddress(address);
    }
    ~ImageHost() { setImageHostBaseAddress(m_previous); }

private:
    QString m_previous;
};

struct ImageCase {
    const char *name;
    QString text; // "<base>" stands for the base address
    bool image;
};

void PrintTo(const ImageCase &c, std::ostream *out)
{
    *out << c.name;
}

class ImageAddresses : public testing::TestWithParam<ImageCase> {};

TEST_P(ImageAddresses, AreTheHostsJpgsUnderU)
{
    ImageHost host(u"https://img.example.com"_s);
    QString text = GetParam().text;
    text.replace(u"<base>"_s, u"https://img.example.com"_s);
    EXPECT_EQ(isImage(text), GetParam().image);
}

INSTANTIATE_TEST_SUITE_P(ResultTable, ImageAddresses,
    testing::Values(ImageCase { "jpgUnderU", u"<base>/u/42.jpg"_s, true },
        ImageCase { "png", u"<base>/u/42.png"_s, false },
        ImageCase { "capitalJpg", u"<base>/u/42.JPG"_s, false },
        ImageCase { "otherHost", u"https://other.example.com/u/42.jpg"_s, false },
        ImageCase { "hostPrefix", u"<base>.evil/u/42.jpg"_s, false },
        ImageCase { "notUnderU", u"<base>/x/42.jpg"_s, false }),
    [](const auto &info) { return std::string(info.param.name); });

// The bytes are copied into the stream function, so the saver does not depend on the caller's
// array. The counter is held by plain pointer and must outlive the saver; it rises when the
// processor runs, which is how a test can tell that something was written.
FileSaverPtr saverOf(const QString &extension, QByteArray bytes, int *writes)
{
    auto saver = std::make_shared<FileSaver>(extension);
    saver->getStream = [bytes] { return ByteChunks { bytes }; };
    saver->processor = [writes]() -> QCoro::Task<void> {
        ++*writes;
        co_return;
    };
    return saver;
}

// Members are built in the order they stand, so the shell exists before it shows the root. The
// result and the finished flag are shared with the coroutine, which may still write to them after
// view() has returned.
struct Viewing {
    test::Shell shell;
    std::unique_ptr<Plenwick> root = shell.showRoot({ 412, 900 });
    std::shared_ptr<std::optional<ViewData>> result = std::make_shared<std::optional<ViewData>>();
    std::shared_ptr<bool> finished = std::make_shared<bool>(false);
    int writes = 0;

    // Returns when the load has finished or the sheet picker is open. The outcome of the wait is
    // not passed on, so a test asserts the state it needs next. An error text is neither of the
    // two, which is why FailedViews starts its own task and waits for the text instead.
    void view(const QString &extension, const QByteArray &bytes)
    {
        auto task = [](QWidget *context, FileSaverPtr saver,
                        std::shared_ptr<std::optional<ViewData>> into,
                        std::shared_ptr<bool> done) -> QCoro::Task<void> {
            *into = co_await prepareViewData(context, false, saver);
            *done = true;
        };
        // A QCoro task starts running at once and goes on after its Task object is dropped, so the
        // flag and not the task tells when it has ended.
        task(test::listOf(*root), saverOf(extension, bytes, &writes), result, finished);
        test::waitUntil([&] { return *finished || openPicker(); });
    }
    QWidget *openPicker() const { return test::openDialog(*root, u"sheet_picker"_s); }
};

TEST(ResultTableView, AWorkbookOfOneSheetOpensWithoutThePicker)
{
    Viewing viewing;
    const QByteArray book = test::writtenWorkbook(false, [](lxw_workbook *workbook) {
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Only");
        worksheet_write_string(sheet, 0, 0, "track", nullptr);
        worksheet_write_string(sheet, 1, 0, "First", nullptr);
    });
    viewing.view(u"xlsx"_s, book);
    ASSERT_TRUE(*viewing.finished);
    ASSERT_TRUE(*viewing.result);
    EXPECT_EQ((*viewing.result)->headers, QStringList { u"track"_s });
    // The sheet has two written rows; the first became the headers, which leaves one.
    ASSERT_EQ((*viewing.result)->rows->rowCount(), 1);
    EXPECT_EQ((*viewing.result)->rows->cellText(0, 0), u"First"_s);
    EXPECT_EQ(viewing.writes, 0); // View writes nothing to the output folder
}

TEST(ResultTableView, AWorkbookOfTwoSheetsAsksForOneInOrder)
{
    Viewing viewing;
    viewing.view(u"xlsx"_s, test::twoSheetWorkbook());
    QWidget *picker = viewing.openPicker();
    ASSERT_TRUE(picker);
    QStringList names;
    for (auto *button : picker->findChildren<QPushButton *>())
        names.append(button->text());
    // Comparing the whole list checks the workbook's order and also that the picker holds no
    // further push button.
    EXPECT_EQ(names, (QStringList { u"Orders"_s, u"Returns"_s }));
    find<QPushButton>(picker, u"sheet_Returns"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return *viewing.finished; }));
    ASSERT_TRUE(*viewing.result);
    EXPECT_EQ((*viewing.result)->rows->cellText(0, 0), u"Back"_s);
}

TEST(ResultTableView, ADismissedSheetPickerEndsQuietly)
{
    Viewing viewing;
    viewing.view(u"xlsx"_s, test::twoSheetWorkbook());
    ASSERT_TRUE(viewing.openPicker());
    // Popping the picker leaves the load without an answer. It must still run to its end, with an
    // empty result, no error text and no loader left behind.
    viewing.root->navigator()->pop();
    ASSERT_TRUE(test::waitUntil([&] { return *viewing.finished; }));
    settle();
    EXPECT_FALSE(*viewing.result);
    EXPECT_EQ(test::errorText(*viewing.root), QString());
    EXPECT_FALSE(test::hasLoader(*viewing.root));
    EXPECT_EQ(viewing.root->navigator()->depth(), 1);
}

TEST(ResultTableView, JsonHeadersComeFromTheFirstObject)
{
    Viewing viewing;
    viewing.view(u"json"_s, R"([{"b":1,"a":"x"},{"a":"y","c":true}])");
    ASSERT_TRUE(*viewing.finished);
    ASSERT_TRUE(*viewing.result);
    // The order is that of the first object's text, b before a, not the alphabet's. The key c
    // occurs in the second object alone and so gets no column, though that object still counts as
    // a row.
    EXPECT_EQ((*viewing.result)->headers, (QStringList { u"b"_s, u"a"_s }));
    EXPECT_EQ((*viewing.result)->rows->rowCount(), 2);
}

// Makes a header line and one data line; two columns give "c0,c1" and "0,1". A cell's text equals
// its column index, so a shifted column would show.
QByteArray csvOfColumns(int columns)
{
    QStringList header;
    QStringList row;
    for (int i = 0; i < columns; ++i) {
        header << u"c%1"_s.arg(i);
        row << QString::number(i);
    }
    return (header.join(u',') + u"\r\n"_s + row.join(u',') + u"\r\n"_s).toUtf8();
}

struct FailedView {
    const char *name;
    QString extension;
    QByteArray bytes;
    QString error;
};

void PrintTo(const FailedView &c, std::ostream *os)
{
    *os << c.name;
}

class FailedViews : public testing::TestWithParam<FailedView> {};

TEST_P(FailedViews, ShowTheFailureAndNoTable)
{
    Viewing viewing;
    auto task
        = [](QWidget *context, FileSaverPtr saver, std::shared_ptr<std::optional<ViewData>> into,
              std::shared_ptr<bool> done) -> QCoro::Task<void> {
        *into = co_await prepareViewData(context, false, saver);
        *done = true;
    };
    task(test::listOf(*viewing.root),
        saverOf(GetParam().extension, GetParam().bytes, &viewing.writes), viewing.result,
        viewing.finished);
    // The error text is awaited before the finished flag, because the test has to dismiss the
    // error itself before it waits for the task to end.
    ASSERT_TRUE(test::waitUntil([&] { return !test::errorText(*viewing.root).isEmpty(); }));
    EXPECT_EQ(test::errorText(*viewing.root), GetParam().error);
    EXPECT_FALSE(test::hasLoader(*viewing.root));
    test::dismissError(*viewing.root);
    ASSERT_TRUE(test::waitUntil([&] { return *viewing.finished; }));
    EXPECT_FALSE(*viewing.result);
    EXPECT_EQ(viewing.writes, 0);
}

// The expected texts are compared whole, so a change of wording in the loaders has to be made here
// too. 101 columns is one more than the hundred that ACsvOfAHundredColumnsOpens accepts, and the
// two together pin the limit from both sides.
INSTANTIATE_TEST_SUITE_P(ResultTableView, FailedViews,
    testing::Values(
        FailedView { "csvOf101Columns", u"csv"_s, csvOfColumns(101), u"too many columns"_s },
        FailedView { "jsonNotAnArray", u"json"_s, R"({"a":1})",
            u"the file is not a JSON array of objects"_s },
        FailedView { "csvEmpty", u"csv"_s, "", u"the file is empty"_s },
        FailedView { "jsonEmpty", u"json"_s, "",
            u"the file is not JSON: Invalid JSON at line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"_s },
        FailedView { "workbookOfAnEmptySheet", u"xlsx"_s,
            test::writtenWorkbook(
                false, [](lxw_workbook *workbook) { workbook_add_worksheet(workbook, "Blank"); }),
            u"the sheet is empty"_s }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ResultTableView, ACsvOfAHundredColumnsOpens)
{
    Viewing viewing;
    viewing.view(u"csv"_s, csvOfColumns(100));
    ASSERT_TRUE(*viewing.finished);
    ASSERT_TRUE(*viewing.result);
    EXPECT_EQ((*viewing.result)->headers.size(), 100);
    ASSERT_EQ((*viewing.result)->rows->rowCount(), 1);
    // Columns count from zero, so the hundredth is 99 and holds the text "99".
    EXPECT_EQ((*viewing.result)->rows->cellText(0, 99), u"99"_s);
}

// Encodes a plain 8 by 8 picture in memory, so the tests need no picture on disk. It relies on
// Qt's JPEG support being present.
QByteArray smallJpeg()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(30, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// A grid shown over a loopback image host.
struct GridShowing {
    // The order of the members matters: the host guard needs the server's address, so the server
    // comes first. Destruction runs backwards, so the root goes before the image host is put back
    // and the server last of all.
    LoopbackHttpServer server;
    ImageHost host { server.baseAddress() };
    test::Shell shell;
    std::unique_ptr<Plenwick> root = shell.showRoot({ 412, 900 });
    std::shared_ptr<test::Outcome> outcome;

    // The picture function maps a row index to an address. Left empty, it gives a grid of the name
    // column alone; given, it adds a second column to both the headers and the rows, which must
    // agree in length.
    void show(int rowCount, const std::function<QString(int)> &picture = {})
    {
        std::vector<TableRow> rows;
        for (int i = 0; i < rowCount; ++i) {
            // Three lines make a page taller than the sheet, as a real table's is.
            ValueList values { Value(u"row %1\nsecond line\nthird line"_s.arg(i)) };
            if (picture)
                values.push_back(Value(picture(i)));
            rows.push_back(TableRow(std::move(values)));
        }
        QStringList headers { u"name"_s };
        if (picture)
            headers.append(u"picture"_s);
        auto showing = [](QWidget *context, std::vector<TableRow> rows,
                           QStringList headers) -> QCoro::Task<void> {
            TableGrid grid(std::move(rows), std::move(headers), false);
            co_await grid.show(context);
        };
        outcome = test::watch(showing(test::listOf(*root), std::move(rows), headers));
        settle();
    }
    QTableView *grid() const { return find<QTableView>(root.get(), u"table_grid"_s); }
    // Needs a grid that is on screen, since the result of grid() is used without a check. It lists
    // the views that exist at the moment of the call, so callers ask again after a wait.
    std::vector<PictureView *> pictures() const
    {
        QList<PictureView *> found = grid()->findChildren<PictureView *>();
        return { found.begin(), found.end() };
    }
};

TEST(ResultTableGrid, ShowsTwentyRowsAndScrollingFetchesTwentyMore)
{
    GridShowing showing;
    showing.show(45);
    QTableView *grid = showing.grid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->model()->rowCount(), 20);
    EXPECT_EQ(grid->horizontalHeader()->defaultSectionSize(), 200);
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(grid->styleSheet().contains(u"QHeaderView::section { font-weight: 700;"_s));
    // Reaching the bottom asks the model for one more page: 20 rows become 40, and the last five
    // of the 45 stay unfetched.
    grid->scrollToBottom();
    settle();
    EXPECT_EQ(grid->model()->rowCount(), 40);
}

TEST(ResultTableGrid, PicturesOfFetchedRowsLoadWithoutCredentials)
{
    GridShowing showing;
    const QByteArray jpeg = smallJpeg();
    for (int i = 0; i < 30; ++i)
        showing.server.setReply(
            u"/u/%1.jpg"_s.arg(i).toUtf8(), { 200, { { "Content-Type", "image/jpeg" } }, jpeg });
    showing.show(30, [&](int i) { return showing.server.address(u"/u/%1.jpg"_s.arg(i)); });
    ASSERT_TRUE(test::waitUntil([&] {
        const auto views = showing.pictures();
        // all_of is true for an empty list, so without the first condition the wait could end
        // before a single picture view exists.
        return !views.empty() && std::all_of(views.begin(), views.end(), [](PictureView *v) {
            return !v->loading();
        });
    }));
    const auto views = showing.pictures();
    EXPECT_EQ(views.size(), 20u); // only the fetched page
    for (PictureView *view : views) {
        EXPECT_FALSE(view->imageFailed());
        EXPECT_FALSE(view->picture().isNull());
    }
    // One request for a picture of the fetched page; the ten rows beyond it have cost no request
    // yet.
    EXPECT_EQ(showing.server.requests().size(), 20u);
    for (const auto &request : showing.server.requests())
        EXPECT_EQ(request.headerCount("Authorization"), 0);
}

TEST(ResultTableGrid, AMissingOrBrokenPictureShowsItsAddress)
{
    GridShowing showing;
    // Row 1 gets a successful reply whose body does not decode as a picture, while row 0's path is
    // given no reply at all. Both ways of failing must end in the same label.
    showing.server.setReply("/u/1.jpg", { 200, {}, "not a picture" });
    showing.show(2, [&](int i) { return showing.server.address(u"/u/%1.jpg"_s.arg(i)); });
    ASSERT_TRUE(test::waitUntil([&] {
        const auto views = showing.pictures();
        return views.size() == 2 && std::none_of(views.begin(), views.end(), [](PictureView *v) {
            return v->loading();
        });
    }));
    for (PictureView *view : showing.pictures()) {
        EXPECT_TRUE(view->imageFailed());
        EXPECT_TRUE(find(view, u"picture_failed"_s));
    }
}

TEST(ResultTableGrid, ProgressFollowsTheBytesOrSpinsWithoutALength)
{
    GridShowing showing;
    const QByteArray jpeg = smallJpeg();
    LoopbackHttpServer::Reply sized { 200, {}, jpeg };
    // The body trickles out, which stretches the load so that the polling below can catch it part
    // way.
    sized.dripInterval = std::chrono::milliseconds(1);
    LoopbackHttpServer::Reply unsized = sized;
    unsized.withoutLength = true;
    showing.server.setReply("/u/0.jpg", sized);
    showing.server.setReply("/u/1.jpg", unsized);
    showing.show(2, [&](int i) { return showing.server.address(u"/u/%1.jpg"_s.arg(i)); });
    // Both start at values that fail the checks at the end: -1 is not above zero and 0 is not
    // below it. They pass only if a fitting progress was seen during loading.
    double sizedSeen = -1;
    double unsizedSeen = 0;
    ASSERT_TRUE(test::waitUntil([&] {
        const auto views = showing.pictures();
        if (views.size() != 2)
            return false;
        for (PictureView *view : views) {
            const bool first = view->parentWidget() && view == views.front();
            // The bounds are strict, so an untouched 0 or a completed 1 does not count as progress
            // that followed the bytes. Without a length the progress is expected to be negative,
            // and the minimum keeps such a value once seen.
            if (view->loading() && first && view->progress() > 0 && view->progress() < 1)
                sizedSeen = view->progress();
            if (view->loading() && !first)
                unsizedSeen = std::min(unsizedSeen, view->progress());
        }
        return std::none_of(
            views.begin(), views.end(), [](PictureView *v) { return v->loading(); });
    }));
    EXPECT_GT(sizedSeen, 0.0);
    EXPECT_LT(unsizedSeen, 0.0);
    for (PictureView *view : showing.pictures())
        EXPECT_FALSE(view->imageFailed());
}

TEST(ResultTableGrid, ClosingTheSheetAbortsPicturesInFlight)
{
    GridShowing showing;
    LoopbackHttpServer::Reply slow { 200, {}, smallJpeg() };
    slow.delay = std::chrono::milliseconds(5000);
    showing.server.setReply("/u/0.jpg", slow);
    showing.show(1, [&](int i) { return showing.server.address(u"/u/%1.jpg"_s.arg(i)); });
    ASSERT_TRUE(test::waitUntil([&] { return showing.server.requests().size() == 1; }));
    // A QPointer turns null when its object is destroyed, so the last check shows that the view
    // went with the sheet, its reply still outstanding.
    QPointer<PictureView> view = showing.pictures().front();
    EXPECT_TRUE(view->loading());
    QPushButton *done = nullptr;
    for (auto *button : showing.root->findChildren<QPushButton *>())
        if (button->text() == u"Done"_s && button->isVisible())
            done = button;
    ASSERT_TRUE(done);
    done->click();
    ASSERT_TRUE(test::waitUntil([&] { return showing.outcome->done; }));
    settle();
    EXPECT_FALSE(view);
}

} // namespace
} // namespace plenwick
