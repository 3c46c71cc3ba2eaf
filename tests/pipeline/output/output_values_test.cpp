#include "pipeline/io/csv_codec.h"
#include "pipeline/output/json_rows_writer.h"
#include "pipeline/output/output_values.h"
#include "platform/json_writer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

using Cell = SpreadsheetCell;

Value at(int64_t year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return Value(*DateTime::fromFields(year, month, day, hour, minute, second, ms));
}

TableColumn column(ColumnType type, const QString &format = {}, const QString &locale = {})
{
    TableColumn out(u"c"_s, type, u"c1"_s);
    out.format = format;
    out.locale = locale;
    return out;
}

ExportColumnConfig config(
    std::optional<QString> format = std::nullopt, std::optional<QString> locale = std::nullopt)
{
    ExportColumnConfig out;
    out.columnId = u"c1"_s;
    out.format = std::move(format);
    out.locale = std::move(locale);
    return out;
}

struct ExcelCase {
    const char *name;
    ColumnType type;
    Value value;
    Cell expected;
};

class ExcelCases : public testing::TestWithParam<ExcelCase> {};

TEST_P(ExcelCases, CellOfEachValue)
{
    EXPECT_EQ(postProcessExcel(column(GetParam().type), GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(OutputValues, ExcelCases,
    testing::Values(
        ExcelCase { "numberIsNumber", ColumnType::number, Value(12.5), Cell::number(12.5) },
        ExcelCase { "integerIsDouble", ColumnType::number, Value(int64_t(3)), Cell::number(3.0) },
        ExcelCase {
            "numberTextIsNumber", ColumnType::number, Value(u"12.5"_s), Cell::number(12.5) },
        ExcelCase { "spacedNumberText", ColumnType::number, Value(u" -3 "_s), Cell::number(-3) },
        ExcelCase { "exponentText", ColumnType::number, Value(u"1e6"_s), Cell::number(1e6) },
        ExcelCase { "emptyIsEmptyText", ColumnType::number, Value(u""_s), Cell::text(u""_s) },
        ExcelCase {
            "errorStaysText", ColumnType::number, Value(u"#ERROR"_s), Cell::text(u"#ERROR"_s) },
        ExcelCase { "dateTimeWithoutMilliseconds", ColumnType::date,
            at(2024, 3, 5, 10, 20, 30, 250), Cell::dateTime({ 2024, 3, 5, 10, 20, 30, 0, 0 }) },
        ExcelCase { "dateText", ColumnType::date, Value(u"#ERROR"_s), Cell::text(u"#ERROR"_s) },
        ExcelCase { "dateOfNumber", ColumnType::date, Value(5.0), Cell::text(u"5.0"_s) },
        ExcelCase { "textOfNumber", ColumnType::text, Value(3.0), Cell::text(u"3.0"_s) },
        ExcelCase { "textOfBoolean", ColumnType::text, Value(true), Cell::text(u"true"_s) },
        ExcelCase { "noneIsEmpty", ColumnType::text, Value(), Cell::text(u""_s) }),
    [](const auto &info) { return info.param.name; });

struct CsvCase {
    const char *name;
    TableColumn column;
    ExportColumnConfig config;
    Value value;
    QString expected;
};

class CsvCases : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvCases, TextOfEachValue)
{
    EXPECT_EQ(postProcessCsv(GetParam().column, GetParam().config, GetParam().value),
        GetParam().expected);
}

// The export loop appends fields in place; it must give the field of the text above.
TEST_P(CsvCases, AppendedFieldIsTheQuotedText)
{
    std::string appended = "x,";
    ColumnOutput(GetParam().column, GetParam().config).appendCsv(appended, GetParam().value);
    std::string general = "x,";
    appendCsvField(general, GetParam().expected);
    EXPECT_EQ(appended, general);
}

const QString dotted = u"{::dd}.{::MM}.{::yyyy}"_s;

INSTANTIATE_TEST_SUITE_P(OutputValues, CsvCases,
    testing::Values(CsvCase { "generalWithoutFormat", column(ColumnType::number), config(),
                        Value(1234.5), u"1234.5"_s },
        CsvCase { "generalForEmptyFormat", column(ColumnType::number, u"0.00"_s), config(u""_s),
            Value(1234.5), u"1234.5"_s },
        CsvCase { "outputFormat", column(ColumnType::number), config(u"0.00"_s), Value(int64_t(3)),
            u"3.00"_s },
        CsvCase { "numberText", column(ColumnType::number), config(u"0.0"_s), Value(u" 2.25 "_s),
            u"2.3"_s },
        CsvCase { "errorIsEmpty", column(ColumnType::number), config(), Value(u"#ERROR"_s), u""_s },
        CsvCase { "emptyIsEmpty", column(ColumnType::number), config(), Value(u""_s), u""_s },
        CsvCase { "dateByColumnFormat", column(ColumnType::date, dotted), config(u""_s),
            at(2024, 3, 5, 10, 20, 30), u"05.03.2024"_s },
        CsvCase { "dateByOutputFormat", column(ColumnType::date, dotted),
            config(u"{::yyyy}/{::MM}"_s), at(2024, 3, 5, 10, 20, 30), u"2024/03"_s },
        CsvCase { "dateByDefaultTemplate", column(ColumnType::date), config(u""_s),
            at(2024, 3, 5, 10, 20, 30), u"2024-03-05T10:20:30"_s },
        CsvCase { "dateInLocale", column(ColumnType::date, u"{::MMMM}"_s, u"de-DE"_s), config(),
            at(2024, 3, 5, 10, 20, 30), u"März"_s },
        CsvCase { "acceptedDateTextKept", column(ColumnType::date, dotted), config(),
            Value(u"05.03.2024"_s), u"05.03.2024"_s },
        CsvCase { "refusedDateTextIsEmpty", column(ColumnType::date, dotted), config(),
            Value(u"March"_s), u""_s },
        CsvCase { "dateOfNumberIsEmpty", column(ColumnType::date), config(), Value(3.0), u""_s },
        CsvCase { "textOfNumber", column(ColumnType::text), config(), Value(3.0), u"3.0"_s },
        CsvCase { "textOfDateTime", column(ColumnType::text), config(), at(2024, 3, 5, 10, 20, 30),
            u"2024-03-05 10:20:30.000"_s },
        CsvCase { "noneIsEmpty", column(ColumnType::text), config(), Value(), u""_s },
        CsvCase {
            "textQuoted", column(ColumnType::text), config(), Value(u"a, \"b\""_s), u"a, \"b\""_s },
        CsvCase { "textNonAscii", column(ColumnType::text), config(), Value(u"Zürich 😀"_s),
            u"Zürich 😀"_s },
        CsvCase { "textOfList", column(ColumnType::text), config(),
            Value::list({ Value(1), Value(u"a"_s) }),
            Value::list({ Value(1), Value(u"a"_s) }).defaultText() },
        CsvCase { "keptDateTextQuoted", column(ColumnType::date, u"{::d}, {::yyyy}"_s), config(),
            Value(u"5, 2024"_s), u"5, 2024"_s },
        CsvCase { "dateOfBooleanIsEmpty", column(ColumnType::date), config(), Value(true), u""_s },
        CsvCase {
            "numberOfBooleanIsEmpty", column(ColumnType::number), config(), Value(true), u""_s },
        // A number's code is the export's alone: the input column's format is for dates.
        CsvCase { "numberIgnoresColumnFormat", column(ColumnType::number, u"0.00"_s), config(),
            Value(1234.5), u"1234.5"_s },
        CsvCase {
            "numberTextGeneral", column(ColumnType::number), config(), Value(u"1e3"_s), u"1000"_s },
        CsvCase { "emptyOutputLocaleFallsBackToColumn",
            column(ColumnType::date, u"{::MMMM}"_s, u"de-DE"_s), config(std::nullopt, u""_s),
            at(2024, 3, 5, 10, 20, 30), u"März"_s },
        CsvCase { "outputLocaleWins", column(ColumnType::date, u"{::MMMM}"_s, u"de-DE"_s),
            config(std::nullopt, u"fr-FR"_s), at(2024, 3, 5, 10, 20, 30), u"mars"_s },
        CsvCase { "dateTextAcceptedInLocale", column(ColumnType::date, u"{::MMMM}"_s, u"de-DE"_s),
            config(), Value(u"März"_s), u"März"_s },
        CsvCase { "dateByDefaultTemplateWithoutAnyFormat", column(ColumnType::date), config(),
            at(2024, 3, 5, 10, 20, 30, 250), u"2024-03-05T10:20:30"_s }),
    [](const auto &info) { return info.param.name; });

struct JsonCase {
    const char *name;
    TableColumn column;
    ExportColumnConfig config;
    Value value;
    Value expected;
};

class JsonCases : public testing::TestWithParam<JsonCase> {};

TEST_P(JsonCases, ValueOfEachValue)
{
    const Value result = postProcessJson(GetParam().column, GetParam().config, GetParam().value);
    EXPECT_TRUE(result.identical(GetParam().expected))
        << result.defaultText().toStdString() << " (" << int(result.kind()) << ")";
}

// The export loop appends values in place; it must give the JSON of the value above.
TEST_P(JsonCases, AppendedJsonIsTheValue)
{
    std::string appended = "[";
    ColumnOutput(GetParam().column, GetParam().config).appendJson(appended, GetParam().value);
    std::string general = "[";
    appendJsonValue(general, GetParam().expected);
    EXPECT_EQ(appended, general);
}

INSTANTIATE_TEST_SUITE_P(OutputValues, JsonCases,
    testing::Values(JsonCase { "integerStays", column(ColumnType::number), config(),
                        Value(int64_t(3)), Value(int64_t(3)) },
        JsonCase { "doubleStays", column(ColumnType::number), config(), Value(2.5), Value(2.5) },
        JsonCase { "emptyIsNull", column(ColumnType::number), config(), Value(u""_s), Value() },
        JsonCase {
            "errorIsNull", column(ColumnType::number), config(), Value(u"#ERROR"_s), Value() },
        JsonCase {
            "numberTextIsNull", column(ColumnType::number), config(), Value(u"3"_s), Value() },
        JsonCase { "emptyOutputFormatMeansDefault", column(ColumnType::date, dotted), config(u""_s),
            at(2024, 3, 5, 10, 20, 30), Value(u"2024-03-05T10:20:30"_s) },
        JsonCase { "columnFormatWhenNone", column(ColumnType::date, dotted), config(),
            at(2024, 3, 5, 10, 20, 30), Value(u"05.03.2024"_s) },
        JsonCase { "emptyOutputLocaleMeansDefault",
            column(ColumnType::date, u"{::MMMM}"_s, u"de-DE"_s), config(std::nullopt, u""_s),
            at(2024, 3, 5, 10, 20, 30), Value(u"March"_s) },
        JsonCase { "refusedDateTextIsNull", column(ColumnType::date, dotted), config(),
            Value(u"March"_s), Value() },
        JsonCase { "acceptedDateTextKept", column(ColumnType::date), config(),
            Value(u"2024-03-05T10:20:30"_s), Value(u"2024-03-05T10:20:30"_s) },
        JsonCase {
            "textOfNumber", column(ColumnType::text), config(), Value(3.0), Value(u"3.0"_s) },
        JsonCase { "noneIsNull", column(ColumnType::text), config(), Value(), Value() },
        JsonCase { "textEscaped", column(ColumnType::text), config(), Value(u"a\"\\\n😀"_s),
            Value(u"a\"\\\n😀"_s) },
        JsonCase {
            "textOfBoolean", column(ColumnType::text), config(), Value(false), Value(u"false"_s) },
        JsonCase { "textOfDateTime", column(ColumnType::text), config(), at(2024, 3, 5, 10, 20, 30),
            Value(u"2024-03-05 10:20:30.000"_s) },
        JsonCase { "numberNoneIsNull", column(ColumnType::number), config(), Value(), Value() },
        JsonCase {
            "numberOfBooleanIsNull", column(ColumnType::number), config(), Value(true), Value() },
        JsonCase { "dateNoneIsNull", column(ColumnType::date), config(), Value(), Value() },
        JsonCase { "dateOfNumberIsNull", column(ColumnType::date), config(), Value(2.0), Value() },
        JsonCase { "defaultTemplateWithoutAnyFormat", column(ColumnType::date), config(),
            at(2024, 3, 5, 10, 20, 30), Value(u"2024-03-05T10:20:30"_s) },
        JsonCase { "outputFormatWins", column(ColumnType::date, dotted), config(u"{::yyyy}"_s),
            at(2024, 3, 5, 10, 20, 30), Value(u"2024"_s) },
        JsonCase { "columnLocaleWhenNone", column(ColumnType::date, u"{::MMMM}"_s, u"de-DE"_s),
            config(), at(2024, 3, 5, 10, 20, 30), Value(u"März"_s) },
        JsonCase { "dateTextRefusedByTheDefaultTemplateIsNull", column(ColumnType::date),
            config(u""_s), Value(u"05.03.2024"_s), Value() },
        JsonCase { "numberNegativeStays", column(ColumnType::number), config(u"0.00"_s),
            Value(-1.5), Value(-1.5) }),
    [](const auto &info) { return info.param.name; });

TEST(OutputValues, AppendedJsonOfNonFiniteNumberFails)
{
    std::string out;
    EXPECT_THROW(ColumnOutput(column(ColumnType::number), config()).appendJson(out, Value(NAN)),
        JsonWriteError);
}

} // namespace
