/*
 * Opens the sheet that asks where a run's table comes from, answers it with scripted picks, and
 * checks which processor reaches the callback, if any. The callback is a recorder that writes into
 * a Picked shared with the test, which waits for a result and then looks at the record, the route
 * stack, the picker's counts and the logged events. Most of the tests run one body over a table of
 * cases; FileKinds skips the sheet and calls filePicked itself.
 */
#include "pipeline/io/csv_processor.h"
#include "pipeline/io/empty_processor.h"
#include "pipeline/io/excel_processor.h"
#include "pipeline/io/json_processor.h"
#include "ui/kit/adaptive_sheet_form.h"
#include "ui/run/run_flow_support.h"
#include "ui/run/run_picker.h"
#include "ui/ui_test_support.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// What reached the callback, and what the screen showed meanwhile.
struct Picked {
    int calls = 0;
    QString name;
    std::shared_ptr<ProcessorService> processor;
    // Also false if the callback never ran, so it says something only once calls has been checked.
    bool loaderOpenDuringCallback = false;
};

OnPicked recorder(std::shared_ptr<Picked> picked, Plenwick *root)
{
    // The lambda shares ownership of the record, but root is a bare pointer and must outlive the
    // callback. The body never suspends, so its captures are not used after the call returns.
    return [picked, root](QWidget *, QString name,
               std::shared_ptr<ProcessorService> processor) -> QCoro::Task<void> {
        ++picked->calls;
        picked->name = name;
        picked->processor = processor;
        picked->loaderOpenDuringCallback = test::hasLoader(*root);
        co_return;
    };
}

// With nothing and error alike the callback stays uncalled; they differ in whether an error dialog
// shows.
enum class Expected { nothing, csv, xlsx, error };

// With cancel set, fileName and bytes are not used; passedName is read only where a processor is
// expected.
struct PickCase {
    const char *name;
    bool cancel;
    const char *fileName;
    QByteArray bytes;
    Expected expected;
    const char *passedName;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const PickCase &c, std::ostream *os)
{
    *os << c.name;
}

class LocalFilePicks : public testing::TestWithParam<PickCase> {};

TEST_P(LocalFilePicks, LoadOnlyExactKindsAndReportFailures)
{
    const PickCase &c = GetParam();
    test::Shell shell;
    if (c.cancel)
        shell.picker->scriptCancel();
    else
        shell.picker->scriptFile(QString::fromUtf8(c.fileName), c.bytes);
    auto root = shell.showRoot();
    QWidget *list = root->home();
    auto picked = std::make_shared<Picked>();
    // The task is watched, not awaited, so the test can go on to press the sheet's button while
    // selectRun is still waiting for an answer.
    auto sheet = test::watch(
        selectRun(list, *shell.servicePack, { .allowEmpty = true }, recorder(picked, root.get())));
    settle();
    EXPECT_EQ(test::topName(*root), u"adaptive_sheet"_s);
    test::pressKey(root.get(), u"run_local"_s);
    // Three ways to end: the callback ran, an error shows, or the stack is back to the list with
    // no loader. The last one covers picks that are dropped silently, which would otherwise wait
    // until the timeout.
    ASSERT_TRUE(test::waitUntil([&] {
        return picked->calls > 0 || !test::errorText(*root).isEmpty()
            || (!test::hasLoader(*root) && root->navigator()->depth() == 1);
    }));
    settle();
    EXPECT_TRUE(sheet->done);
    EXPECT_EQ(shell.picker->fileCalls, 1);
    EXPECT_EQ(shell.picker->lastExtensions, (QStringList { u"csv"_s, u"xlsx"_s }));
    // The same four events are logged for each case, a cancelled or refused pick included.
    EXPECT_EQ(shell.eventNames(),
        (QStringList {
            u"OpenEditor"_s, u"OpenSelector"_s, u"OpenFilePicker"_s, u"FinishFilePicker"_s }));
    EXPECT_FALSE(test::hasLoader(*root));
    switch (c.expected) {
    case Expected::nothing:
    case Expected::error:
        EXPECT_EQ(picked->calls, 0);
        // One check for both: no error text for nothing, some text for error.
        EXPECT_EQ(test::errorText(*root).isEmpty(), c.expected == Expected::nothing);
        break;
    case Expected::csv:
    case Expected::xlsx:
        ASSERT_EQ(picked->calls, 1);
        EXPECT_EQ(picked->name, QString::fromUtf8(c.passedName));
        // The loader must be off the stack before the callback runs, not just by the end.
        EXPECT_FALSE(picked->loaderOpenDuringCallback);
        // A dynamic_cast of a null pointer gives null, so a missing processor fails here too.
        if (c.expected == Expected::csv)
            EXPECT_TRUE(dynamic_cast<CsvProcessorService *>(picked->processor.get()));
        else
            EXPECT_TRUE(dynamic_cast<ExcelProcessorService *>(picked->processor.get()));
        break;
    }
}

// A wrong extension ("TRACKS.CSV", no name, no dot) is passed over in silence, while a right one
// with bad content is reported: 0xff can't occur in UTF-8, and the damaged workbook has a zip's
// first bytes but no archive behind them. The names become part of the test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(RunPicker, LocalFilePicks,
    testing::Values(PickCase { "cancelled", true, "", {}, Expected::nothing, "" },
        PickCase { "csv", false, "tracks.csv", "track\nA\n", Expected::csv, "tracks.csv" },
        PickCase {
            "xlsx", false, "tracks.xlsx", test::twoSheetWorkbook(), Expected::xlsx, "tracks.xlsx" },
        PickCase { "capital_extension", false, "TRACKS.CSV", "track\nA\n", Expected::nothing, "" },
        PickCase { "nameless", false, "", "track\nA\n", Expected::nothing, "" },
        PickCase { "no_dot", false, "tracks", "track\nA\n", Expected::nothing, "" },
        PickCase {
            "not_utf8", false, "bad.csv", QByteArray("a,b\n\xff\xfe,1\n"), Expected::error, "" },
        PickCase { "damaged_workbook", false, "bad.xlsx", QByteArray("PK\x03\x04 broken"),
            Expected::error, "" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RunPicker, EmptyTableNeverOpensTheFileDialog)
{
    test::Shell shell;
    auto root = shell.showRoot();
    auto picked = std::make_shared<Picked>();
    selectRun(
        root->home(), *shell.servicePack, { .allowEmpty = true }, recorder(picked, root.get()));
    settle();
    test::pressKey(root.get(), u"run_empty"_s);
    // The task is not kept here, so the record's count is what shows that the pick has ended.
    ASSERT_TRUE(test::waitUntil([&] { return picked->calls > 0; }));
    EXPECT_EQ(picked->name, u"Empty"_s);
    EXPECT_TRUE(dynamic_cast<EmptyProcessorService *>(picked->processor.get()));
    EXPECT_FALSE(picked->loaderOpenDuringCallback);
    // The picker was not asked, and accordingly no file picker event is in the list below.
    EXPECT_EQ(shell.picker->fileCalls, 0);
    EXPECT_EQ(shell.eventNames(), (QStringList { u"OpenEditor"_s, u"OpenSelector"_s }));
    EXPECT_EQ(root->navigator()->depth(), 1);
}

// maxHeight is checked only for wide cases; the narrow ones leave it at 0.
struct RunPickerSheetCase {
    const char *name;
    bool wide;
    bool allowEmpty;
    int maxHeight;
};

void PrintTo(const RunPickerSheetCase &c, std::ostream *os)
{
    *os << c.name;
}

class PickerSheet : public testing::TestWithParam<RunPickerSheetCase> {};

TEST_P(PickerSheet, OffersTheEmptyTableOnlyWhenAllowed)
{
    test::Shell shell;
    auto root = shell.showRoot(GetParam().wide ? QSize(1200, 900) : QSize(420, 800));
    selectRun(root->home(), *shell.servicePack,
        { .wide = GetParam().wide, .allowEmpty = GetParam().allowEmpty },
        [](QWidget *, QString, std::shared_ptr<ProcessorService>) -> QCoro::Task<void> {
            co_return;
        });
    settle();
    auto *form = qobject_cast<AdaptiveSheetForm *>(root->navigator()->topContent());
    ASSERT_TRUE(form);
    // Index 0 is the list, so the sheet is the route at 1.
    EXPECT_EQ(
        root->navigator()->kindAt(1), GetParam().wide ? RouteKind::dialog : RouteKind::bottomSheet);
    EXPECT_TRUE(find(form, u"run_local"_s));
    EXPECT_EQ(find(form, u"run_empty"_s) != nullptr, GetParam().allowEmpty);
    // Pressing a choice is the answer, so the form has neither a save nor a cancel button.
    EXPECT_FALSE(find(form, u"save_button"_s));
    EXPECT_FALSE(find(form, u"cancel_button"_s));
    if (GetParam().wide) {
        EXPECT_LE(form->height(), GetParam().maxHeight);
    }
}

// The bound grows from 68 to 128 when the second choice is offered.
INSTANTIATE_TEST_SUITE_P(RunPicker, PickerSheet,
    testing::Values(RunPickerSheetCase { "wide_with_empty", true, true, 128 },
        RunPickerSheetCase { "wide_file_only", true, false, 68 },
        RunPickerSheetCase { "narrow_with_empty", false, true, 0 },
        RunPickerSheetCase { "narrow_file_only", false, false, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

struct KindCase {
    const char *kind;
    bool loads;
};

void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << '"' << c.kind << '"';
}

class FileKinds : public testing::TestWithParam<KindCase> {};

TEST_P(FileKinds, ComparedExactly)
{
    test::Shell shell;
    auto root = shell.showRoot();
    auto picked = std::make_shared<Picked>();
    const QString kind = QString::fromUtf8(GetParam().kind);
    // Kinds that should be refused get valid CSV, so a refusal can only come from the kind and not
    // from the content.
    const QByteArray bytes = kind == u"json"_s ? QByteArray("[{\"track\":\"A\"}]")
        : kind == u"xlsx"_s                    ? test::twoSheetWorkbook()
                                               : QByteArray("track\nA\n");
    // "temp" is the one kind that is given no stream, and it must load all the same.
    auto done = test::watch(filePicked(root->home(), u"Unknown"_s,
        kind == u"temp"_s ? nullptr : ByteStream::fromBytes(bytes), kind,
        recorder(picked, root.get())));
    // Waits for the task and not for the callback, which a refused kind never calls.
    ASSERT_TRUE(test::waitUntil([&] { return done->done; }));
    EXPECT_EQ(picked->calls, GetParam().loads ? 1 : 0);
    if (GetParam().loads) {
        EXPECT_EQ(picked->name, u"Unknown"_s);
    }
    EXPECT_FALSE(test::hasLoader(*root));
    EXPECT_TRUE(test::errorText(*root).isEmpty());
}

// "json" and "temp" load here although the file dialog offers only csv and xlsx. "CSV" and "Xlsx"
// show that case is not folded.
INSTANTIATE_TEST_SUITE_P(RunPicker, FileKinds,
    testing::Values(KindCase { "csv", true }, KindCase { "xlsx", true }, KindCase { "json", true },
        KindCase { "temp", true }, KindCase { "CSV", false }, KindCase { "Xlsx", false },
        KindCase { "", false }, KindCase { "txt", false }));

} // namespace
} // namespace plenwick
