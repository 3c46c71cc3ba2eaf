// The built-in samples run by the engine over the built-in tracks files, CSV and XLSX alike,
// mapped by name as the column matcher first guesses.
#include "pipeline/io/byte_stream.h"
#include "pipeline/io/excel_processor.h"
#include "pipeline/io/processor_factory.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/shared_pipeline.h"
#include "pipeline/model/stage_reporter.h"
#include "pipeline/output/output_folder_fixture.h"
#include "pipeline/run/run_pipeline.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/shell/assets.h"
#include "ui/shell/demo_pipelines.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <map>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

// One output file read back as its header and rows of texts, by sheet for a workbook.
struct Table {
    // Column names in file order; each entry of rows holds its texts in the same order, so tests
    // address cells by index.
    QStringList header;
    std::vector<QStringList> rows;
};

struct Output {
    QString name;
    std::map<QString, Table> sheets; // "" for a CSV file
};

// Expects a loader whose load has already finished. Calling it again with another sheet in the
// config reads that sheet from the same loader.
Table tableOf(ProcessorService &loader, const LoadTableConfig &config)
{
    // Must come first: it applies the config, which decides what the header and row calls below
    // return.
    loader.preprocess(config);
    Table table { loader.headerNames(), {} };
    for (qsizetype row = 0; row < loader.dataRowCount(); ++row) {
        QStringList texts;
        for (const Value &cell : loader.dataRow(row))
            texts << cell.defaultText();
        table.rows.push_back(texts);
    }
    return table;
}

// Picks the reader by the file name: .xlsx is read sheet by sheet, and any other name is treated
// as CSV and stored under the empty sheet name.
Output readOutput(const QString &name, const QByteArray &bytes)
{
    Output output { name, {} };
    if (name.endsWith(u".xlsx")) {
        ExcelProcessorService book(ByteStream::fromBytes(bytes));
        // The load is a task and has to run to its end before the sheet names are asked for.
        runTask(book.load());
        for (const QString &sheet : book.sheetNames()) {
            LoadTableConfig config;
            config.sheetName = sheet;
            output.sheets[sheet] = tableOf(book, config);
        }
    } else {
        auto csv = createProcessor(u"csv"_s, ByteStream::fromBytes(bytes));
        runTask(csv->load());
        output.sheets[QString()] = tableOf(*csv, LoadTableConfig {});
    }
    return output;
}

// How the tracks file of that kind loads: the workbook from its one sheet.
LoadTableConfig tracksLoad(const QString &kind)
{
    LoadTableConfig config;
    if (kind == u"xlsx")
        config.sheetName = u"tracks"_s;
    return config;
}

// The rows of the tracks file of that kind as the loader reads them, for comparisons.
Table tracks(const QString &kind)
{
    auto loader = createProcessor(kind, ByteStream::fromBytes(readAsset(u"tracks."_s + kind)));
    runTask(loader->load());
    return tableOf(*loader, tracksLoad(kind));
}

// Runs sample `index` over the built-in tracks file of `kind` ("csv", "xlsx"), every input
// column taking the file column of its name, and reads back its one output file.
Output runSample(size_t index, const QString &kind,
    const std::vector<std::pair<QString, QString>> &variables = {})
{
    // Starts from the sample's JSON text, so the parsing of the bundled document is covered by
    // each run too. An index out of range throws from at().
    SharedPipeline sample
        = SharedPipeline::fromJsonText(etlDemos().at(index).document().toStdString());
    PipelineDetail &detail = sample.detail;
    auto loader = createProcessor(kind, ByteStream::fromBytes(readAsset(u"tracks."_s + kind)));
    runTask(loader->load());
    RuntimeConfig config;
    config.loadConfig = tracksLoad(kind);
    loader->preprocess(config.loadConfig);
    const QStringList headers = loader->headerNames();
    // Maps each input column to the file column of the same name. With the header "track_name,
    // track_artist", track_artist gets true and 1, while a name the file lacks gets false and the
    // -1 of indexOf.
    for (const ColumnPtr &column : detail.input.columns)
        config.mapColumnConfig.set(column->id,
            MapColumnConfig {
                headers.contains(column->name), headers.indexOf(column->name), InvalidOp::stop });
    std::vector<TableRow> rows = loader->build(detail, config);

    ColumnMap columnMap;
    // Records each column's position under its id. The position is the index in the sample's input
    // list, not the column number in the file.
    for (size_t i = 0; i < detail.input.columns.size(); ++i)
        columnMap.set(
            detail.input.columns[i]->id, ColumnEntry { int64_t(i), detail.input.columns[i] });
    // Variable values are passed as text under their ids. The samples run without variables leave
    // this map empty.
    OrderedMap<Value> values;
    for (const auto &[id, text] : variables)
        values.set(id, Value(text));
    RuntimeContext ctx(columnMap, nullptr, config.extraHeaders, std::move(values));
    ctx.rows = std::move(rows);
    // One reporter for each stage of the sample; stageCount below is taken from the same list, so
    // the two agree.
    std::vector<StageReporter> reporters(detail.stages.size());
    RecordingPageContext page;
    std::vector<std::pair<QString, FileSaverPtr>> files;
    // The callback gathers each finished file with its saver. It captures files by reference,
    // which holds because runTask returns before files goes out of scope.
    runTask(runPipeline(page, ctx, detail, reporters,
        { .onFile = [&files](const QString &name,
                        FileSaverPtr saver) { files.emplace_back(name, std::move(saver)); },
            .stageCount = int(detail.stages.size()) }));
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(page.errors.empty()) << page.errors.front().toStdString();
    EXPECT_EQ(files.size(), 1u);
    // Without a file there is nothing to read back. The empty result then fails the caller's check
    // of the output name.
    if (files.empty())
        return {};
    return readOutput(files[0].first, files[0].second->content());
}

// Runs each test once per tracks file. The output bases are a member, so they last for the whole
// test body.
class SampleRuns : public testing::TestWithParam<const char *> {
protected:
    QString kind() const { return QString::fromLatin1(GetParam()); }
    test::ScopedOutputBases bases;
};

INSTANTIATE_TEST_SUITE_P(TracksFiles, SampleRuns, testing::Values("csv", "xlsx"),
    [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// Pins the facts about the input that the other tests lean on, so that an edited tracks file fails
// here first with a clear reason.
TEST_P(SampleRuns, TheTracksFilesHoldTheRowsTheSamplesCompareAgainst)
{
    const Table table = tracks(kind());
    EXPECT_EQ(table.header,
        (QStringList { u"track_name"_s, u"track_artist"_s, u"track_popularity"_s,
            u"playlist_genre"_s, u"playlist_subgenre"_s, u"energy"_s }));
    EXPECT_EQ(table.rows.size(), 243u);
    QSet<QString> genres;
    QSet<QString> energies;
    QSet<QString> names;
    for (const QStringList &row : table.rows) {
        genres.insert(row[3]);
        energies.insert(row[5]);
        names.insert(row[0]);
    }
    EXPECT_EQ(genres.size(), 6);
    // Rows exactly on the limits 0.45 and 0.75 must exist, or the playlist runs would not show on
    // which side the sample puts them.
    EXPECT_TRUE(energies.contains(u"0.45"_s));
    EXPECT_TRUE(energies.contains(u"0.75"_s));
    // A name with a comma and quotes shows that the CSV reader undoes the quoting and yields the
    // same text as the workbook.
    EXPECT_TRUE(names.contains(u"Stay, \"Slowly\" Now"_s));
}

// Expects as many sheets as the input has genres, each sheet named after the genre of its rows.
TEST_P(SampleRuns, OneSheetPerGenreOfItsThirtyMostPopularTracks)
{
    const Table input = tracks(kind());
    std::map<QString, int> perGenre;
    QSet<QString> genres;
    for (const QStringList &row : input.rows)
        genres.insert(row[3]);

    const Output output = runSample(0, kind());
    EXPECT_EQ(output.name, u"output.xlsx"_s);
    ASSERT_EQ(output.sheets.size(), size_t(genres.size()));
    QSet<QString> seen;
    for (const auto &[sheet, table] : output.sheets) {
        EXPECT_TRUE(genres.contains(sheet)) << sheet.toStdString();
        EXPECT_EQ(table.header,
            (QStringList {
                u"track_name"_s, u"playlist_genre"_s, u"track_artist"_s, u"track_popularity"_s }));
        ASSERT_FALSE(table.rows.empty());
        EXPECT_LE(table.rows.size(), 30u);
        // Starts above 100 so that the first row passes whatever its popularity up to that; from
        // then on each row may equal the one before it but not exceed it.
        double previous = 101;
        for (const QStringList &row : table.rows) {
            EXPECT_EQ(row[1], sheet);
            // The set spans all sheets, so a track name may occur once in the whole workbook and
            // not merely once per genre.
            EXPECT_FALSE(seen.contains(row[0])) << row[0].toStdString();
            seen.insert(row[0]);
            EXPECT_LE(row[3].toDouble(), previous);
            previous = row[3].toDouble();
        }
    }
}

// Checks the form and the order of the shares; it does not recompute them from the input.
TEST_P(SampleRuns, ThePopularSharePerGenreInPercentDescending)
{
    const Output output = runSample(1, kind());
    EXPECT_EQ(output.name, u"result.csv"_s);
    const Table &table = output.sheets.at(QString());
    EXPECT_EQ(table.header, (QStringList { u"playlist_genre"_s, u"popular"_s }));
    ASSERT_EQ(table.rows.size(), 6u);
    double previous = 101;
    for (const QStringList &row : table.rows) {
        const QString share = row[1];
        // One to three digits, a dot, two digits and a percent sign: "41.67%" matches, "41.7%" and
        // "0.4167" do not.
        EXPECT_TRUE(QRegularExpression(uR"(^\d{1,3}\.\d\d%$)"_s).match(share).hasMatch())
            << share.toStdString();
        // Cuts off the percent sign, so "41.67%" compares as 41.67. Equal neighbours are allowed.
        const double percent = share.chopped(1).toDouble();
        EXPECT_LE(percent, previous);
        previous = percent;
    }
}

// The two answers a user gives the sample, with a short name for the test. A count of 1000 exceeds
// the 243 tracks, so there the energy alone limits the result.
struct PlaylistCase {
    const char *name;
    const char *energy;
    int count;
};

class PlaylistRuns : public testing::TestWithParam<std::tuple<const char *, PlaylistCase>> {};

// The energy levels the sample derives, its boundaries inclusive below.
QString levelOf(double energy)
{
    // Both limits belong to the lower level: 0.45 is Low, 0.46 and 0.75 are Medium, 0.76 is High.
    return energy <= 0.45 ? u"Low"_s : energy <= 0.75 ? u"Medium"_s : u"High"_s;
}

// Works out the expected number of tracks from the input on its own and compares it with what the
// engine wrote.
TEST_P(PlaylistRuns, AtMostCountTracksOfTheChosenEnergy)
{
    // This suite does not derive from SampleRuns, so it sets up the output bases itself, before
    // anything runs.
    test::ScopedOutputBases bases;
    const QString kind = QString::fromLatin1(std::get<0>(GetParam()));
    const PlaylistCase &row = std::get<1>(GetParam());
    const QString energy = QString::fromLatin1(row.energy);
    const Table input = tracks(kind);
    qsizetype matching = 0;
    // The comparison yields a bool, which adds 1 for a matching track and 0 otherwise. "All"
    // matches each track without looking at its level.
    for (const QStringList &track : input.rows)
        matching += energy == u"All" || levelOf(track[5].toDouble()) == energy;

    // The keys are the ids of the sample's variables, so they have to match the bundled document.
    // The count travels as text like the energy.
    const Output output = runSample(
        2, kind, { { u"_aqCWj"_s, QString::number(row.count) }, { u"1oDPrK"_s, energy } });
    EXPECT_EQ(output.name, u"playlist.csv"_s);
    const Table &table = output.sheets.at(QString());
    EXPECT_EQ(table.header,
        (QStringList { u"track_name"_s, u"track_artist"_s, u"track_popularity"_s,
            u"playlist_genre"_s, u"energy"_s }));
    // The smaller of the two numbers wins: "All" with 1000 expects all 243 tracks, "All" with 5
    // expects five.
    EXPECT_EQ(qsizetype(table.rows.size()), std::min<qsizetype>(row.count, matching));
    for (const QStringList &track : table.rows)
        if (energy != u"All") {
            // Energy is column 4 here but column 5 in the input, because the output leaves out
            // playlist_subgenre.
            EXPECT_EQ(levelOf(track[4].toDouble()), energy) << track[4].toStdString();
        }
}

// Two file kinds times eight cases make sixteen runs, with names such as csv_low5 and xlsx_allAll.
INSTANTIATE_TEST_SUITE_P(EnergyByCount, PlaylistRuns,
    testing::Combine(testing::Values("csv", "xlsx"),
        testing::Values(PlaylistCase { "low5", "Low", 5 }, PlaylistCase { "medium5", "Medium", 5 },
            PlaylistCase { "high5", "High", 5 }, PlaylistCase { "all5", "All", 5 },
            PlaylistCase { "lowAll", "Low", 1000 }, PlaylistCase { "mediumAll", "Medium", 1000 },
            PlaylistCase { "highAll", "High", 1000 }, PlaylistCase { "allAll", "All", 1000 })),
    [](const auto &info) {
        return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

// Tests the helper rather than the engine: the playlist runs rely on levelOf for their expected
// values, so its limits are fixed here.
TEST(SampleBoundaries, TheBoundaryEnergiesBelongToTheLowerLevel)
{
    EXPECT_EQ(levelOf(0.45), u"Low"_s);
    EXPECT_EQ(levelOf(0.75), u"Medium"_s);
}

// Sets up the run by hand instead of through runSample, which maps by name: the tracks files have
// no columns called sort_by or group_by.
TEST_P(SampleRuns, SortGroupTopTenKeepsTheUnmappedColumns)
{
    // sort_by and group_by take popularity and genre; the other four columns travel along.
    SharedPipeline sample = SharedPipeline::fromJsonText(etlDemos().at(3).document().toStdString());
    EXPECT_TRUE(sample.detail.input.keepUnmapped);
    auto loader = createProcessor(kind(), ByteStream::fromBytes(readAsset(u"tracks."_s + kind())));
    runTask(loader->load());
    RuntimeConfig config;
    config.loadConfig = tracksLoad(kind());
    loader->preprocess(config.loadConfig);
    // The numbers are positions in the tracks header counted from zero: 2 is track_popularity and
    // 3 is playlist_genre. The ids are those of the sample's two input columns.
    config.mapColumnConfig.set(u"VT51pI"_s, MapColumnConfig { true, 2, InvalidOp::stop });
    config.mapColumnConfig.set(u"oEaoGh"_s, MapColumnConfig { true, 3, InvalidOp::stop });
    std::vector<TableRow> rows = loader->build(sample.detail, config);
    ColumnMap columnMap;
    for (size_t i = 0; i < sample.detail.input.columns.size(); ++i)
        columnMap.set(sample.detail.input.columns[i]->id,
            ColumnEntry { int64_t(i), sample.detail.input.columns[i] });
    RuntimeContext ctx(columnMap, nullptr, config.extraHeaders, {});
    ctx.rows = std::move(rows);
    // Two reporters go with the stageCount of 2 below; both have to follow if the sample gains or
    // loses a stage.
    std::vector<StageReporter> reporters(2);
    RecordingPageContext page;
    std::vector<std::pair<QString, FileSaverPtr>> files;
    runTask(runPipeline(page, ctx, sample.detail, reporters,
        { .onFile = [&files](const QString &name,
                        FileSaverPtr saver) { files.emplace_back(name, std::move(saver)); },
            .stageCount = 2 }));
    // Fatal, because files[0] is read on the next line.
    ASSERT_EQ(files.size(), 1u);
    const Output output = readOutput(files[0].first, files[0].second->content());
    EXPECT_EQ(output.name, u"result.xlsx"_s);
    ASSERT_EQ(output.sheets.size(), 1u);
    const Table &table = output.sheets.at(u"Sheet1"_s);
    // The mapped columns carry the sample's names, and the four unmapped ones follow under their
    // file names in file order.
    EXPECT_EQ(table.header,
        (QStringList { u"group_by"_s, u"sort_by"_s, u"track_name"_s, u"track_artist"_s,
            u"playlist_subgenre"_s, u"energy"_s }));
    std::map<QString, std::vector<double>> groups;
    // Rows are appended in output order, so each genre's list keeps the order that the sort check
    // below examines.
    for (const QStringList &row : table.rows)
        groups[row[0]].push_back(row[1].toDouble());
    EXPECT_EQ(groups.size(), 6u);
    for (const auto &[genre, popularity] : groups) {
        EXPECT_LE(popularity.size(), 10u) << genre.toStdString();
        // Walking backwards must give ascending values, which means descending from the front: 90,
        // 80, 80 reads as 80, 80, 90 in reverse and passes, ties included.
        EXPECT_TRUE(std::is_sorted(popularity.rbegin(), popularity.rend())) << genre.toStdString();
    }
}

} // namespace
} // namespace plenwick
