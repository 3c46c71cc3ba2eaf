// The whole journey of a run from the window, checked against the headless tool: a pipeline
// over the sample tracks is run from its tile through the loader, the matcher and the
// variables to the run dialog, its outputs are viewed and saved, and "Done" ends it. The
// tool runs the same document over the same file with the settings the run stored; the
// files agree byte for byte (a workbook part by part, but for the time it was written).
#include "pipeline/output/output_folder_fixture.h"
#include "pipeline/services/image_host.h"
#include "platform/json_writer.h"
#include "support/loopback_http_server.h"
#include "ui/kit/date_filter.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/picture_view.h"
#include "ui/models/date_formula.h"
#include "ui/run/run_dialog.h"
#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <zip.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;
using test::find;
using test::settle;

// The path is fixed when the tests are built; SetUp skips the test if no file is there.
const QString tool = QStringLiteral(PLENWICK_BINARY_DIR "/tools/plenwick-dev/plenwick-dev");

// A file that can't be opened is a recorded failure and reads as empty, so two missing files would
// compare equal but the test would still fail.
QByteArray runJourneyReadFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QByteArray tracksCsv()
{
    return runJourneyReadFile(u":/assets/tracks.csv"_s);
}

// Goes through TableColumn, so the JSON has the form the model itself writes. A non-empty formula
// marks the column as computed and is kept as its value; without one the value stays empty.
Json columnJson(const QString &id, ColumnType type, const QString &name,
    const QString &formula = {}, const QString &format = {})
{
    TableColumn column(name, type, id);
    column.formula = !formula.isEmpty();
    column.value = formula;
    column.format = format;
    return column.toJson();
}

// Exports each id as it is, in the order given, with no format, locale or decimal limit of its
// own.
Json exportColumns(const QStringList &ids)
{
    Json configs = Json::array();
    for (const QString &id : ids) {
        configs.push_back({ { "columnId", id.toStdString() }, { "exported", true },
            { "format", nullptr }, { "locale", nullptr }, { "maxDecimalPlaces", nullptr } });
    }
    return configs;
}

// A leading "=" decides whether the file name is a formula: "=JOIN(...)" is one, "book" is not.
// Sheet names are always taken as plain text here.
Json exportOf(const char *table, const char *format, const QString &fileName,
    const QString &sheetName, const QStringList &ids)
{
    return { { "table", table }, { "format", format }, { "fileName", fileName.toStdString() },
        { "fileNameFormula", fileName.startsWith(u'=') }, { "sheetName", sheetName.toStdString() },
        { "sheetNameFormula", false }, { "configs", exportColumns(ids) } };
}

// Input columns named in other letter case than the file's headers; a text variable in a
// file name, a date variable read by an added date column, a picture address per row, a
// sort, and a group kept as a side table.
PipelineDetail journeyPipeline(const QString &imageHost)
{
    // Used for the variable and for the added column, so that the date picked below, 17 May 2024,
    // is written as 2024-05-17.
    const QString day = u"{::yyyy}-{::MM}-{::dd}"_s;
    // Stages and exports refer to columns by id (nm, pop, gen), which leaves the names free to
    // differ in case from the file's headers.
    Json input { { "columns",
                     Json::array({ columnJson(u"nm"_s, ColumnType::text, u"Track_Name"_s),
                         columnJson(u"pop"_s, ColumnType::number, u"TRACK_POPULARITY"_s),
                         columnJson(u"gen"_s, ColumnType::text, u"Playlist_Genre"_s) }) },
        { "variables",
            Json::array({ columnJson(u"tag"_s, ColumnType::text, u"tag"_s),
                columnJson(u"since"_s, ColumnType::date, u"since"_s, {}, day) }) } };
    const auto addColumn = [](const char *name, Json column) {
        return Json { { "name", name }, { "description", "" }, { "type", "addColumn" },
            { "rawConfig", { { "column", std::move(column) }, { "hasFormula", true } } },
            { "saveAs", nullptr }, { "applyMain", nullptr } };
    };
    // The first argument of JOIN is the separator, empty here. A track name of 5 characters gives
    // the path /u/5.jpg, one of those the fixture's server answers.
    const QString cover = u"=JOIN(\"\", \"%1/u/\", LEN(COLUMN(\"nm\")), \".jpg\")"_s.arg(imageHost);
    // The two added columns belong to the main table and are exported from it. The group comes
    // last and is saved as "genres" with applyMain false, so the main table keeps its rows and
    // columns for its own exports.
    Json stages = Json::array({
        addColumn(
            "Since", columnJson(u"when"_s, ColumnType::date, u"When"_s, u"=VAR(\"since\")"_s, day)),
        addColumn("Cover", columnJson(u"cov"_s, ColumnType::text, u"Cover"_s, cover)),
        { { "name", "Popular first" }, { "description", "" }, { "type", "sort" },
            { "rawConfig",
                { { "conditions",
                      Json::array({ { { "columnId", "pop" }, { "ascending", false } } }) },
                    { "hasFormula", false } } },
            { "saveAs", nullptr }, { "applyMain", nullptr } },
        { { "name", "Genres" }, { "description", "" }, { "type", "group" },
            { "rawConfig",
                { { "byColumns", Json::array({ "gen" }) }, { "limit", 0 }, { "expandCount", 0 },
                    { "mode", "aggregation" },
                    { "aggs",
                        Json::array({ { { "id", "cnt" }, { "sourceId", "nm" }, { "name", "Tracks" },
                            { "operator", "count" } } }) },
                    { "hasFormula", false } } },
            { "saveAs", "genres" }, { "applyMain", false } },
    });
    const QStringList mainColumns { u"nm"_s, u"pop"_s, u"gen"_s, u"when"_s, u"cov"_s };
    // Five exports make four files: the two named "book" share one workbook, as its sheets Tracks
    // and Genres. With the tag "weekly" the first file name becomes tracks-weekly.
    Json exports = Json::array({
        exportOf(
            "__MAIN_TABLE__", "csv", u"=JOIN(\"-\", \"tracks\", VAR(\"tag\"))"_s, {}, mainColumns),
        exportOf("__MAIN_TABLE__", "json", u"tracks"_s, {}, mainColumns),
        exportOf("__MAIN_TABLE__", "xlsx", u"book"_s, u"Tracks"_s, mainColumns),
        exportOf("genres", "xlsx", u"book"_s, u"Genres"_s, { u"gen"_s, u"cnt"_s }),
        exportOf("genres", "csv", u"genres"_s, {}, { u"gen"_s, u"cnt"_s }),
    });
    const Json document { { "name", "Journey" }, { "description", "" }, { "input", input },
        { "stages", stages }, { "exports", exports } };
    PipelineDetail detail = PipelineDetail::fromJsonText(document.dump());
    // The document carries no id, so a fixed one is set after parsing; the run's settings are
    // later looked up by it.
    detail.id = u"journey1"_s;
    return detail;
}

// Encoded in memory, so the picture replies need no file on disk; QBuffer writes straight into the
// array returned.
QByteArray runJourneySmallJpeg()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(200, 90, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// A zip's parts by name; the created and modified stamps of docProps/core.xml (the time of
// writing) taken out.
std::map<std::string, QByteArray> zipParts(const QByteArray &bytes)
{
    std::map<std::string, QByteArray> parts;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 means libzip only borrows the buffer, so bytes must stay alive until the archive is
    // closed, which happens before the return.
    zip_source_t *source
        = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        ADD_FAILURE() << "not a zip";
        // Only a failed open leaves the source to be freed here; once opened, the archive owns it
        // and zip_close releases it.
        if (source)
            zip_source_free(source);
        return parts;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // Sized from the entry's uncompressed length and left unfilled, since zip_fread writes the
        // content over it.
        QByteArray content(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        if (std::string(stat.name) == "docProps/core.xml") {
            static const QRegularExpression stamp(
                u"<dcterms:(created|modified)[^>]*>[^<]*</dcterms:(created|modified)>"_s);
            // Whole elements go, tags included: a dcterms:created element with its time leaves
            // nothing behind, while the rest of the part is still compared.
            content = QString::fromUtf8(content).remove(stamp).toUtf8();
        }
        // Keyed by name in a sorted map, so the order of the entries within the archive plays no
        // part in the comparison.
        parts[stat.name] = content;
    }
    zip_close(archive);
    return parts;
}

// Points the image host at the test's server for one test.
class ImageHostScope {
public:
    // The initializer reads the present address before the body replaces it; the other way round,
    // the destructor would restore the test's own address.
    explicit ImageHostScope(const QString &address) : m_previous(imageHostBaseAddress())
    {
        setImageHostBaseAddress(address);
    }
    ~ImageHostScope() { setImageHostBaseAddress(m_previous); }

private:
    QString m_previous;
};

// An exitCode of -1 and a null json stand until the tool has finished and printed something.
struct ToolRun {
    int exitCode = -1;
    Json json;
    QByteArray output;
};

// Runs the tool's "run" command and waits for it, up to a minute. Only standard output is kept,
// and it is returned raw beside the parsed JSON so that a failing test can print it.
ToolRun runTool(const QStringList &arguments, const QString &temporary)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tool gets a temporary folder of its own under the test's work folder, apart from the one
    // the window uses.
    environment.insert(u"TMPDIR"_s, temporary);
    // The same zone as the test process, since dates worked out in another zone could differ
    // between the two sets of files.
    environment.insert(u"TZ"_s, qEnvironmentVariable("TZ"));
    process.setProcessEnvironment(environment);
    process.start(tool, QStringList { u"run"_s } + arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    ToolRun run;
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    // With exceptions turned off, output that isn't JSON gives a discarded value instead of
    // throwing out of the test.
    if (!run.output.isEmpty())
        run.json = Json::parse(run.output.toStdString(), nullptr, false);
    return run;
}

QWidget *top(Plenwick &root)
{
    return root.navigator()->topContent();
}

// Qt emits activated only when a user picks an entry, not for setCurrentIndex, so it is emitted by
// hand for whatever listens to it.
void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
    settle();
}

// Holds what one journey needs: output folders, a picture server, the app's shell and a work
// folder. The order of the members matters, as each is built after those above it and destroyed
// before them.
class RunJourney : public testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running at all.
        if (!QFileInfo::exists(tool))
            GTEST_SKIP() << "plenwick-dev is not built";
        const QByteArray jpeg = runJourneySmallJpeg();
        // Every address the cover formula can give: the length of a track's name.
        for (int length = 0; length < 200; ++length)
            server.setReply("/u/" + QByteArray::number(length) + ".jpg",
                { 200, { { "Content-Type", "image/jpeg" } }, jpeg });
    }

    test::ScopedOutputBases bases;
    LoopbackHttpServer server;
    // Stands after server because it needs its address; being destroyed first, it puts the old
    // address back while the server still exists.
    ImageHostScope host { server.baseAddress() };
    test::Shell shell;
    QTemporaryDir work;
};

// Views output `index` of the dialog: the first page, one more on scrolling, the pictures
// of the first page loaded; then closes the table.
void viewOutput(
    Plenwick &root, RunWidget *dialog, int index, const QString &sheet, int rows, bool pictures)
{
    SCOPED_TRACE("output " + std::to_string(index));
    // Outputs are numbered from 0, in the order of the files in the dialog's state.
    QWidget *block = find(dialog, u"output_%1"_s.arg(index));
    ASSERT_TRUE(block);
    find<QPushButton>(block, u"output_view"_s)->click();
    // A sheet name is passed only for a workbook, whose view asks for the sheet before it shows a
    // table.
    if (!sheet.isEmpty()) {
        ASSERT_TRUE(test::waitUntil([&] { return test::openDialog(root, u"sheet_picker"_s); }));
        QWidget *picker = test::openDialog(root, u"sheet_picker"_s);
        find<QPushButton>(picker, u"sheet_"_s + sheet)->click();
    }
    ASSERT_TRUE(test::waitUntil([&] { return root.findChild<QTableView *>(u"table_grid"_s); }))
        << test::errorText(root).toStdString();
    settle();
    auto *grid = root.findChild<QTableView *>(u"table_grid"_s);
    QAbstractItemModel *model = grid->model();
    // The model holds only the rows fetched so far: 6 rows show as 6, and 500 as 20.
    EXPECT_EQ(model->rowCount(), std::min(rows, 20));
    if (rows > 20) {
        // Reaching the end of the scroll range is what brings in the next page: 500 rows grow to
        // 40, and 30 rows to 30.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        ASSERT_TRUE(test::waitUntil([&] { return model->rowCount() == std::min(rows, 40); }));
    }
    if (pictures) {
        // At least 20 picture views must exist and none be loading. Without the count, a grid that
        // has not made its views yet would pass at once; it also means that pictures may only be
        // asked for on tables of 20 rows or more.
        ASSERT_TRUE(test::waitUntil([&] {
            const QList<PictureView *> views = grid->findChildren<PictureView *>();
            return views.size() >= 20
                && std::none_of(
                    views.begin(), views.end(), [](PictureView *view) { return view->loading(); });
        }));
        for (PictureView *view : grid->findChildren<PictureView *>())
            EXPECT_FALSE(view->imageFailed());
    }
    root.navigator()->pop();
    // Wait until the grid is really gone: the next call searches the whole window by the same name
    // and could otherwise find this one.
    ASSERT_TRUE(test::waitUntil([&] { return !root.findChild<QTableView *>(u"table_grid"_s); }));
    settle();
}

TEST_F(RunJourney, FromTheTileToDoneTheFilesAgreeWithTheHeadlessTool)
{
    const PipelineDetail detail = journeyPipeline(server.baseAddress());
    test::seedPipeline(shell, detail);
    auto root = shell.showRoot({ 412, 900 });
    const QByteArray csv = tracksCsv();
    ASSERT_FALSE(csv.isEmpty());

    test::runWithFile(shell, *root, detail.id, u"tracks.csv"_s, csv);
    // runWithFile also returns when an error shows, so the loader itself is checked here, with the
    // error's text as the message.
    ASSERT_EQ(test::topName(*root), u"file_loader"_s) << test::errorText(*root).toStdString();
    test::pressKey(root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*root) == u"column_matcher"_s; }));
    // The matcher is accepted as it opens, so the columns it proposes must already be paired
    // despite the different letter case.
    test::pressKey(root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*root) == u"variable_input"_s; }));
    test::typeInto(root.get(), u"var_tag"_s, u"weekly"_s);
    auto *since = find<DateFilter>(top(*root), u"var_since"_s);
    ASSERT_TRUE(since);
    // The kind is set to an exact date first, and only then is the date button used to pick the
    // day.
    choose(find<OutlinedDropdown>(since, u"date_kind"_s)->comboBox(), int(DateValue::exact));
    find<QPushButton>(since, u"date_button"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return test::openDialog(*root, u"date_picker_dialog"_s); }));
    QWidget *picker = test::openDialog(*root, u"date_picker_dialog"_s);
    find<QCalendarWidget>(picker, u"date_picker_calendar"_s)->setSelectedDate(QDate(2024, 5, 17));
    find<QPushButton>(picker, u"date_picker_ok"_s)->click();
    settle();
    test::pressKey(root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*root) == u"run_dialog"_s; }))
        << test::errorText(*root).toStdString();
    auto *dialog = qobject_cast<RunWidget *>(top(*root));
    ASSERT_TRUE(dialog);
    // The wake lock is already held when the dialog opens, before the run starts; the end of the
    // test checks that it is let go.
    EXPECT_EQ(shell.wakeLock->held, 1);

    test::pressKey(dialog, u"run_start"_s);
    ASSERT_TRUE(test::waitUntil([&] { return dialog->runState() == RunState::Phase::finished; }))
        << test::errorText(*root).toStdString();
    test::pressKey(dialog, u"run_next"_s);
    const QDir saved(work.filePath(u"saved"_s));
    // Scripted before the save is pressed, as saving asks the picker for a folder.
    shell.picker->folders = { saved.path() };
    ASSERT_TRUE(QDir().mkpath(saved.path()));
    test::pressKey(dialog, u"run_save_all"_s);
    // Both halves are needed: before the save begins there is no loader either, so the folder call
    // shows that it has started and the missing loader that it has ended.
    ASSERT_TRUE(
        test::waitUntil([&] { return shell.picker->folderCalls == 1 && !test::hasLoader(*root); }));
    settle();
    EXPECT_EQ(test::errorText(*root), QString());

    // The tool, on the same document, file and stored settings, in the test's zone.
    const QString documentPath = work.filePath(u"pipeline.json"_s);
    const QString inputPath = work.filePath(u"tracks.csv"_s);
    const QString runtimePath = work.filePath(u"runtime.json"_s);
    // Read back from the preferences rather than built by the test, so the tool gets the very
    // values typed and picked above.
    const std::optional<RuntimeConfig> stored = test::storedRuntime(shell, detail.id);
    ASSERT_TRUE(stored);
    PipelineDetail document = detail;
    for (const auto &[path, bytes] : std::vector<std::pair<QString, QByteArray>> {
             { documentPath, QByteArray::fromStdString(writeJson(document.toJson())) },
             { inputPath, csv },
             { runtimePath, QByteArray::fromStdString(writeJson(stored->toJson())) } }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The folder has to exist before the tool is started with it as TMPDIR.
    ASSERT_TRUE(QDir().mkpath(work.filePath(u"tmp"_s)));
    const ToolRun run = runTool(
        { documentPath, inputPath, work.filePath(u"tool"_s), u"--runtime"_s, runtimePath },
        work.filePath(u"tmp"_s));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    QStringList names;
    for (const Json &name : run.json["files"])
        names << QString::fromStdString(name.get<std::string>());
    // The order counts as well as the names, because the dialog's outputs are compared with this
    // list by position and viewed by index below.
    EXPECT_EQ(names,
        (QStringList {
            u"genres.csv"_s, u"tracks-weekly.csv"_s, u"tracks.json"_s, u"book.xlsx"_s }));
    // Asserted before the loop, which indexes names by the position in the dialog's files.
    ASSERT_EQ(dialog->state().outputs.files.size(), size_t(names.size()));
    for (size_t i = 0; i < dialog->state().outputs.files.size(); ++i)
        EXPECT_EQ(dialog->state().outputs.files[i].first, names[qsizetype(i)]);
    const QDir fromTool(work.filePath(u"tool"_s));
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray ours = runJourneyReadFile(saved.filePath(name));
        const QByteArray theirs = runJourneyReadFile(fromTool.filePath(name));
        // Workbooks carry the time they were written, so their raw bytes can differ between two
        // equal runs; the other formats must match exactly.
        if (name.endsWith(u".xlsx"_s))
            EXPECT_EQ(zipParts(ours), zipParts(theirs));
        else
            EXPECT_EQ(ours, theirs);
    }
    const QByteArray mainCsv = runJourneyReadFile(saved.filePath(u"tracks-weekly.csv"_s));
    // The headers are the pipeline's names, not the file's, and the two added columns come last.
    // This checks the content itself, which agreement with the tool alone would not.
    EXPECT_TRUE(mainCsv.startsWith("Track_Name,TRACK_POPULARITY,Playlist_Genre,When,Cover\r\n"))
        << mainCsv.left(200).toStdString();
    EXPECT_TRUE(mainCsv.contains(",2024-05-17,")) << mainCsv.left(300).toStdString();

    // Each output viewed: pages of twenty, the workbook's sheet asked for, the pictures in.
    const int tracks = int(csv.count('\n')) - 1;
    // The indexes follow the order of names: 0 is genres.csv with its 6 groups, 1 and 2 are the
    // main table as CSV and JSON, and 3 is the workbook, the only one that needs a sheet.
    viewOutput(*root, dialog, 0, {}, 6, false);
    viewOutput(*root, dialog, 1, {}, tracks, true);
    viewOutput(*root, dialog, 2, {}, tracks, true);
    viewOutput(*root, dialog, 3, u"Tracks"_s, tracks, true);

    test::pressKey(dialog, u"run_done"_s);
    settle();
    // Only the list's own route is left on the stack.
    EXPECT_EQ(root->navigator()->depth(), 1);
    EXPECT_TRUE(test::listOf(*root));
    // "Done" also removes the temporary output folder; the files saved above lie elsewhere and
    // stay.
    EXPECT_FALSE(QFileInfo::exists(bases.tempOutput()));
    EXPECT_EQ(shell.wakeLock->held, 0);

    const QStringList events = shell.eventNames();
    const QStringList journey { u"OpenSelector"_s, u"OpenFilePicker"_s, u"FinishFilePicker"_s,
        u"OpenRuntime"_s, u"RuntimeStartRun"_s, u"RuntimeViewData"_s, u"RuntimeViewData"_s,
        u"RuntimeViewData"_s, u"RuntimeViewData"_s };
    // Looks for the events in this order but allows others between them. Moving past each hit
    // makes the four RuntimeViewData entries need four separate events, one for each output
    // viewed; a missing event gives -1 and stops the test.
    qsizetype at = 0;
    for (const QString &event : journey) {
        at = events.indexOf(event, at);
        ASSERT_GE(at, 0) << event.toStdString() << " in " << events.join(u' ').toStdString();
        ++at;
    }
}

} // namespace
} // namespace plenwick
