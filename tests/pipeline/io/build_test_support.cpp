/*
 * Shared helpers for loader build tests: short builders make the columns, the pipeline, the column
 * mapping and the expected outcome. expectBuildOutcome puts them together, runs a build through
 * the loader and compares the single cell it gives. Two further checks look at a text after
 * loading: that it exports like the same QString, and in which form it is held.
 */
#include "build_test_support.h"

#include "pipeline/io/processor_error.h"
#include "pipeline/output/output_values.h"

#include <gtest/gtest.h>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace plenwick::test {

ColumnPtr column(const QString &id, ColumnType type, const QString &format)
{
    // With id "b" the name is "name-b", so a lookup that takes one for the other shows up.
    auto spec = std::make_shared<TableColumn>(u"name-"_s + id, type, id);
    spec->format = format;
    return spec;
}

PipelineDetail pipelineOf(ColumnList columns, bool keepUnmapped)
{
    PipelineInput input;
    input.columns = std::move(columns);
    input.keepUnmapped = keepUnmapped;
    return PipelineDetail(u"p"_s, u""_s, std::move(input), {});
}

MapColumnConfig mapping(int64_t fileIndex, std::optional<InvalidOp> invalidOp, bool enable)
{
    MapColumnConfig config;
    config.enable = enable;
    config.fileIndex = fileIndex;
    config.invalidOp = invalidOp;
    return config;
}

DateTime local(
    int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    // The result is dereferenced unchecked, so the fields must form a date and time that exist.
    return *DateTime::fromFields(year, month, day, hour, minute, second);
}

BuildOutcome gives(Value value)
{
    return { std::move(value), false, QString() };
}

BuildOutcome dropsTheRow()
{
    return { Value(), true, QString() };
}

BuildOutcome fails(QString error)
{
    return { Value(), false, std::move(error) };
}

void expectBuildOutcome(ProcessorService &loader, ColumnType type, const QString &format,
    std::optional<InvalidOp> invalidOp, const BuildOutcome &outcome)
{
    const PipelineDetail detail = pipelineOf({ column(u"col"_s, type, format) });
    RuntimeConfig config;
    config.mapColumnConfig.set(u"col"_s, mapping(0, invalidOp));
    // Null, not empty, marks a build that should succeed, so an expected failure may even have an
    // empty text.
    if (!outcome.error.isNull()) {
        try {
            loader.build(detail, config);
            ADD_FAILURE() << "the build succeeded";
        } catch (const ProcessorError &error) {
            EXPECT_EQ(error.text().toStdString(), outcome.error.toStdString());
        }
        return;
    }
    const auto rows = loader.build(detail, config);
    if (outcome.dropped) {
        EXPECT_TRUE(rows.empty());
        return;
    }
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].values.size(), 1u);
    EXPECT_TRUE(rows[0].values[0].identical(outcome.value))
        << rows[0].values[0].defaultText().toStdString() << " kind "
        << Value::kindName(rows[0].values[0].kind()).toStdString();
}

void expectExportsAsText(const Value &loaded, const QString &text)
{
    const TableColumn column(u"text"_s, ColumnType::text);
    const ColumnOutput output(column, ExportColumnConfig());
    // The same text as a QString is the yardstick; both go through one output, so only the held
    // form can make the results differ.
    const Value utf16(text);
    std::string csv;
    std::string expectedCsv;
    output.appendCsv(csv, loaded);
    output.appendCsv(expectedCsv, utf16);
    EXPECT_EQ(csv, expectedCsv);
    EXPECT_EQ(output.csvText(loaded), output.csvText(utf16));
    std::string json;
    std::string expectedJson;
    output.appendJson(json, loaded);
    output.appendJson(expectedJson, utf16);
    EXPECT_EQ(json, expectedJson);
    EXPECT_EQ(postProcessExcel(column, loaded), postProcessExcel(column, utf16));
}

bool heldOneByteACharacter(const Value &text)
{
    // The parameter is taken by value, so decltype gives the bare view type; a const reference
    // would never match.
    return text.textView().visit(
        [](auto view) { return std::is_same_v<decltype(view), QLatin1StringView>; });
}

} // namespace plenwick::test
