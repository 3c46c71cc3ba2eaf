/*
 * Runs the editor's pipeline models on small in-memory documents and compares what they report
 * with tables of expected values. A chain case is turned into a PipelineDetail, rebuildEditorChain
 * walks its stages and outputs, and the test reads both the returned chain and what the call wrote
 * back into the document. The name cases check typed column and variable names against a
 * hand-built main context. The remaining tests cover splitting a file name, the input format
 * sample with its stored defaults, and the ids columns keep when a file is loaded again.
 */
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/stage_context_chain.h"
#include "pipeline/model/stage_test_config.h"
#include "ui/models/column_edit_model.h"
#include "ui/models/editor_chain.h"

#include <gtest/gtest.h>

using namespace plenwick;
using namespace plenwick::testing_stage;
using namespace Qt::StringLiterals;

namespace {

// Trailing members left out of a row stay nullopt. That differs from an empty saveAs: nullopt
// makes no side table, while an empty string makes a side table with an empty name and turns the
// stage titles red.
struct StageRow {
    QString addColumn;
    QStringList needs;
    std::optional<QString> saveAs;
    std::optional<bool> applyMain;
};

struct ChainCase {
    const char *name;
    std::vector<StageRow> stages;
    std::vector<std::pair<QString, QStringList>> outputs; // table, column ids
    QStringList tables; // of the main context, in order
    QStringList mainColumns;
    bool stagesRed;
    bool outputsRed;
};

// GoogleTest finds this overload by argument type and prints the case name on a failure instead of
// the raw bytes of the struct.
void PrintTo(const ChainCase &c, std::ostream *os)
{
    *os << c.name;
}

QStringList idsOf(const ColumnList &columns)
{
    QStringList ids;
    for (const ColumnPtr &column : columns)
        ids.append(column->id);
    return ids;
}

// Builds the smallest document for a case: one input column "a", one variable "v", then the stages
// and outputs of the case. Stages are named s1, s2 and so on because the index is raised before
// use, and all of them share one log.
PipelineDetail documentOf(const ChainCase &c)
{
    auto log = std::make_shared<QStringList>();
    PipelineDetail detail;
    detail.input.columns = { textColumn(u"a"_s) };
    detail.input.variables = { textColumn(u"v"_s) };
    int index = 0;
    for (const StageRow &row : c.stages) {
        detail.stages.push_back(
            testStage(testConfig(u"s"_s + QString::number(++index), log, row.addColumn, row.needs),
                row.saveAs, row.applyMain));
    }
    for (const auto &[table, columns] : c.outputs) {
        ExportConfig output(table, u"csv"_s);
        // The columns are listed with exported off. The case with the unknown id "zz" still
        // expects a red output title, so the column check does not depend on that flag.
        for (const QString &id : columns)
            output.configs.push_back(ExportColumnConfig { .columnId = id, .exported = false });
        detail.exports.push_back(std::move(output));
    }
    return detail;
}

class EditorChainCases : public testing::TestWithParam<ChainCase> {};

TEST_P(EditorChainCases, TablesInOrderAndRedTitles)
{
    PipelineDetail detail = documentOf(GetParam());
    // The document must not be const: the call stores a context in each stage, which the loop at
    // the end reads.
    const EditorChain chain = rebuildEditorChain(detail, true, nullptr);
    QStringList tables;
    for (const ExportTable &table : chain.ctx.tables)
        tables.append(table.name);
    // The comparison is ordered and keeps duplicates. Side tables come first in stage order, and
    // the main table is last.
    EXPECT_EQ(tables, GetParam().tables);
    EXPECT_EQ(idsOf(chain.ctx.columns), GetParam().mainColumns);
    EXPECT_EQ(chain.stagesInvalid, GetParam().stagesRed);
    EXPECT_EQ(chain.outputsInvalid, GetParam().outputsRed);
    for (const PipelineStage &stage : detail.stages)
        EXPECT_TRUE(stage.ctx) << "every stage has its context after the chain";
}

// In twoStagesSavingG both tables named "g" stay in the list and the clash is reported through the
// stage flag alone. An unknown output column sets the output flag and leaves the stage flag off.
INSTANTIATE_TEST_SUITE_P(EditorChain, EditorChainCases,
    testing::Values(
        ChainCase { "noStages", {}, {}, { u"__MAIN_TABLE__"_s }, { u"a"_s }, false, false },
        // A adds c; B saves "g" without touching the main table; C sees a and c.
        ChainCase { "abcExample",
            { { u"c"_s, {} }, { u""_s, { u"c"_s }, u"g"_s, false }, { u""_s, { u"c"_s } } }, {},
            { u"g"_s, u"__MAIN_TABLE__"_s }, { u"a"_s, u"c"_s }, false, false },
        // Without a side table the stage does not fork, as in a run: what it adds stays.
        ChainCase { "applyMainFalseWithoutSaveAs",
            { { u"x"_s, {}, std::nullopt, false }, { u""_s, { u"x"_s } } }, {},
            { u"__MAIN_TABLE__"_s }, { u"a"_s, u"x"_s }, false, false },
        ChainCase { "emptySaveAs", { { u""_s, {}, u""_s } }, {}, { u""_s, u"__MAIN_TABLE__"_s },
            { u"a"_s }, true, false },
        ChainCase { "twoStagesSavingG", { { u""_s, {}, u"g"_s }, { u""_s, {}, u"g"_s } }, {},
            { u"g"_s, u"g"_s, u"__MAIN_TABLE__"_s }, { u"a"_s }, true, false },
        ChainCase { "outputWithEmptyTable", {}, { { u""_s, { u"a"_s } } }, { u"__MAIN_TABLE__"_s },
            { u"a"_s }, false, false },
        ChainCase { "outputNamingAnUnknownColumn", {}, { { u"__MAIN_TABLE__"_s, { u"zz"_s } } },
            { u"__MAIN_TABLE__"_s }, { u"a"_s }, false, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EditorChain, AnOutputWithAnEmptyTableTakesTheMainTable)
{
    ChainCase c { "", {}, { { u""_s, {} } }, {}, {}, false, false };
    PipelineDetail detail = documentOf(c);
    // The result is not needed here, since the main table's name is written into the export of the
    // document passed in.
    rebuildEditorChain(detail, false, nullptr);
    EXPECT_EQ(detail.exports[0].table, u"__MAIN_TABLE__"_s);
}

struct NameCase {
    const char *name;
    EditKind kind;
    QString typed;
    QString editedId;
    QString expected;
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

class EditNameCases : public testing::TestWithParam<NameCase> {};

TEST_P(EditNameCases, Message)
{
    // The main context after the chain: input column "total" (id t), "added" that a stage
    // adds (id s), variable "rate" (id r).
    StageContext ctx({ std::make_shared<TableColumn>(u"total"_s, ColumnType::number, u"t"_s),
                         std::make_shared<TableColumn>(u"added"_s, ColumnType::text, u"s"_s) },
        false, nullptr, { std::make_shared<TableColumn>(u"rate"_s, ColumnType::number, u"r"_s) });
    // The edited id decides which entry may keep its name: typing "total" while editing id t
    // passes, but typing "added" there clashes with id s.
    EXPECT_EQ(editNameError(GetParam().kind, GetParam().typed, GetParam().editedId, ctx),
        GetParam().expected);
}

// No entry of the context has the id "n", so those cases act as a new column or variable. An empty
// expected message means the name is accepted.
INSTANTIATE_TEST_SUITE_P(EditName, EditNameCases,
    testing::Values(
        NameCase { "emptyColumn", EditKind::column, u""_s, u"n"_s, u"Column name is empty."_s },
        NameCase {
            "emptyVariable", EditKind::variable, u""_s, u"n"_s, u"Variable name is empty."_s },
        NameCase { "newColumnClashes", EditKind::column, u"total"_s, u"n"_s,
            u"A column named total already exists."_s },
        NameCase { "ownNameIsNoClash", EditKind::column, u"total"_s, u"t"_s, u""_s },
        NameCase { "nameAStageAddsClashes", EditKind::column, u"added"_s, u"t"_s,
            u"A column named added already exists."_s },
        NameCase { "caseMatters", EditKind::column, u"Total"_s, u"n"_s, u""_s },
        NameCase { "variablesAgainstVariables", EditKind::variable, u"rate"_s, u"n"_s,
            u"A variable named rate already exists."_s },
        NameCase { "variableMayShareAColumnName", EditKind::variable, u"total"_s, u"n"_s, u""_s }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BannerName, SplitsAtTheLastDot)
{
    // Returns a pair so that one comparison covers both halves. The extension keeps its dot, so
    // stem and extension joined give the name back.
    const auto parts = [](const QString &name) {
        const FileNameParts split = splitFileName(name);
        return std::pair(split.stem, split.extension);
    };
    EXPECT_EQ(parts(u"tracks.csv"_s), std::pair(u"tracks"_s, u".csv"_s));
    EXPECT_EQ(parts(u"a.b.xlsx"_s), std::pair(u"a.b"_s, u".xlsx"_s));
    EXPECT_EQ(parts(u"Empty"_s), std::pair(u"Empty"_s, QString()));
    // A stem of 300 characters must come back whole; splitting does not shorten it.
    const QString longName = QString(300, u'n') + u".csv"_s;
    EXPECT_EQ(parts(longName), std::pair(QString(300, u'n'), u".csv"_s));
}

TEST(InputFormat, UnknownThenTheSampleAndDefaultsStoredEmpty)
{
    TableColumn column(u"when"_s, ColumnType::date);
    EXPECT_EQ(inputFormatSample(column), u"Unknown"_s);
    column.format = u"{::yyyy}-{::MM}-{::dd}"_s;
    EXPECT_EQ(inputFormatSample(column), u"1990-07-23"_s);
    // The default locale and the General format are stored as an empty string, while another
    // locale such as de-DE is stored as it is.
    EXPECT_EQ(storedLocale(u"en-US"_s), QString());
    EXPECT_EQ(storedLocale(u"de-DE"_s), u"de-DE"_s);
    EXPECT_EQ(storedDateFormat(u"General"_s), QString());
}

TEST(LoadedColumns, ASameNamedColumnKeepsItsIdOnce)
{
    const ColumnList input
        = { std::make_shared<TableColumn>(u"Title"_s, ColumnType::text, u"id1"_s),
              std::make_shared<TableColumn>(u"Year"_s, ColumnType::number, u"id2"_s) };
    ColumnList loaded = { std::make_shared<TableColumn>(u"Title"_s, ColumnType::text, u"n1"_s),
        std::make_shared<TableColumn>(u"Title"_s, ColumnType::text, u"n2"_s),
        std::make_shared<TableColumn>(u"year"_s, ColumnType::date, u"n3"_s) };
    const ColumnList merged = mergeLoadedColumns(input, loaded);
    // The first loaded "Title" takes over id1, and the second finds that id used and keeps n2.
    // "year" differs from "Year" in case, so it keeps n3 and its own date type.
    EXPECT_EQ(idsOf(merged), (QStringList { u"id1"_s, u"n2"_s, u"n3"_s }));
    EXPECT_EQ(merged[2]->type, ColumnType::date);
}

} // namespace
