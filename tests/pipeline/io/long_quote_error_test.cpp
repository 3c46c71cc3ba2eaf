// Error texts that name an outside input quote only its start, however long the input is: a
// file, a document or a formula may hold a string, a name or a key of megabytes.
#include "build_test_support.h"
#include "excel_test_sheet.h"
#include "format/date_template.h"
#include "format/date_template_error.h"
#include "formula/wick_parser.h"
#include "pipeline/io/csv_processor.h"
#include "pipeline/io/json_processor.h"
#include "pipeline/io/processor_error.h"
#include "pipeline/io/processor_factory.h"
#include "pipeline/io/xlsx/xlsx_error.h"
#include "pipeline/io/xlsx/xlsx_workbook.h"
#include "pipeline/model/pipeline_detail.h"
#include "platform/jsonpath/jsonpath_query.h"
#include "support/run_task.h"
#include "xlsx_test_package.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace long_quote {
namespace {

// Inputs holding a run of 2,097,152 letters are given to the parsers, loaders and formatters, and
// the resulting error must begin with the expected words, stay under 1024 bytes and show an
// ellipsis where the quote was cut. Each case holds a function that returns the error text, so the
// work is done when its test runs. Two helpers bring the errors to one form: failureOf catches
// what is thrown, and formulaError reads the error that a parsed formula keeps in its tree. The
// other helpers build an otherwise well-formed document or workbook around the long text, so that
// the failure comes from the place the case names.
const std::string huge(2 << 20, 'x');
// Has to stay below the string it is made from, since variables at namespace scope in one file are
// initialised in the order they are written.
const QString hugeText = QString::fromStdString(huge);

// The text of the failure `action` ends in; empty when it ends well.
std::string failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return error.what();
    }
    // An input that is accepted gives an empty text, which fails the check on the beginning, so a
    // case cannot pass without an error.
    return {};
}

void loadJsonTable(const std::string &text)
{
    JsonProcessorService loader(ByteStream::fromBytes(QByteArray::fromStdString(text)));
    // The parse error has to come out of this call for failureOf to catch it.
    runTask(loader.load());
}

std::string formulaError(const QString &formula)
{
    // A bad formula does not throw here: the parser returns a tree that carries the error, and a
    // tree without one gives an empty text.
    const ExpressionPtr tree = parseFormula(formula);
    return tree->error() ? tree->error()->message().toStdString() : std::string();
}

// The argument is the JSON of one whole column object, spliced in as the only element of the
// array. That is why the expected paths start with input.columns[0].
std::string document(const std::string &column)
{
    return R"({"name":"P","description":"","input":{"columns":[)" + column
        + R"(],"variables":[]},"stages":[],"exports":[]})";
}

QByteArray workbookWithSheetPart(const std::string &target)
{
    auto parts = test::workbookParts(test::TestWorkbook {});
    for (auto &[name, content] : parts) {
        // 21 is the length of "worksheets/sheet1.xml", so the whole target is replaced and the
        // relationship points to a part that the package does not hold. If the text were not
        // found, replace would throw and the case would fail on the wrong message.
        if (name == "xl/_rels/workbook.xml.rels")
            content.replace(content.find("worksheets/sheet1.xml"), 21, target);
    }
    return test::zipParts(parts);
}

struct LongQuoteCase {
    const char *name;
    // Run inside the test body, not while the list of cases is made.
    std::function<std::string()> error;
    std::string begins; // what the error says before its quote
};

void PrintTo(const LongQuoteCase &c, std::ostream *out)
{
    *out << c.name;
}

class LongQuotes : public testing::TestWithParam<LongQuoteCase> {};

TEST_P(LongQuotes, ErrorQuotesOnlyTheStart)
{
    const LongQuoteCase &c = GetParam();
    const std::string error = c.error();
    // A failing check prints at most 300 bytes, or it would put megabytes into the test log.
    EXPECT_TRUE(error.starts_with(c.begins)) << error.substr(0, 300);
    // The size counts UTF-8 bytes, of which the ellipsis takes three.
    EXPECT_LT(error.size(), 1024u) << error.substr(0, 300);
    // The ellipsis must follow the letters directly. This tells a shortened quote from a message
    // that leaves the input out altogether.
    EXPECT_NE(error.find("xxxxx…"), std::string::npos) << error.substr(0, 300);
}

// The column numbers in the expected texts depend on the length of the long string. [{"a":" is 7
// characters, plus 2,097,152 letters makes 2,097,159, and the missing quote is reported one
// further, at 2,097,160. {"name":" is 9 characters, which gives 2,097,162. A change of that length
// must be followed here.
INSTANTIATE_TEST_SUITE_P(Errors, LongQuotes,
    testing::Values(
        LongQuoteCase { "JsonTableUnterminatedString",
            [] { return failureOf([] { loadJsonTable(R"([{"a":")" + huge); }); },
            "the file is not JSON: Invalid JSON at line 1, column 2097160: syntax error while "
            "parsing value - invalid string: missing closing quote; last read: '\"xxx" },
        LongQuoteCase { "JsonTableUnterminatedKey",
            [] { return failureOf([] { loadJsonTable(R"([{")" + huge); }); },
            "the file is not JSON: Invalid JSON at line 1" },
        LongQuoteCase { "PipelineDocumentUnterminatedString",
            [] { return failureOf([] { PipelineDetail::fromJsonText(R"({"name":")" + huge); }); },
            "invalid JSON: parse error at line 1, column 2097162: syntax error while parsing "
            "value - invalid string: missing closing quote; last read: '\"xxx" },
        LongQuoteCase { "PipelineDocumentUnknownValue",
            [] {
                // The JSON is complete, so parsing succeeds and the failure comes from reading the
                // type's value.
                return failureOf([] {
                    PipelineDetail::fromJsonText(
                        document(R"({"id":"c","type":")" + huge + R"(","name":"A"})"));
                });
            },
            "input.columns[0].type: unknown value xxx" },
        LongQuoteCase { "PipelineDocumentMapKey",
            [] {
                // The header's value is the number 1, and the error names the path to it. The long
                // text is the last part of that path, so here the path itself has to be shortened.
                return failureOf([] {
                    PipelineDetail::fromJsonText(document(
                        R"({"id":"c","type":"text","name":"A","formula":false,"extra":false,)"
                        R"("webhook":{"method":"post","url":"u","valueType":"jsonPath",)"
                        R"("headers":{")"
                        + huge + R"(":1}}})"));
                });
            },
            "input.columns[0].webhook.headers.xxx" },
        LongQuoteCase { "FormulaUnknownFunction", [] { return formulaError(hugeText + u"(1)"_s); },
            "unknown function xxx" },
        LongQuoteCase {
            "FormulaUncalledName", [] { return formulaError(hugeText); }, "unknown function xxx" },
        LongQuoteCase { "JsonPathUnknownFunction",
            [] { return failureOf([] { JsonPathQuery("$[?" + huge + "(@)]"); }); },
            "Invalid JSONPath query at position " },
        LongQuoteCase { "DateTemplateUnknownLocale",
            [] {
                // 29 February 2024 is a real date, so fromFields has a value to dereference and
                // the locale is what gets refused.
                return failureOf(
                    [] { formatDTX(u"{::yyyy}"_s, *DateTime::fromFields(2024, 2, 29), hugeText); });
            },
            "unknown locale: xxx" },
        LongQuoteCase { "DateTemplateUnknownField",
            [] { return failureOf([] { toEcmaFmtCode(u"{::"_s + hugeText + u"}"_s, u""_s); }); },
            "unknown date field: xxx" },
        LongQuoteCase { "CsvInvalidNumber",
            [] {
                return failureOf([] {
                    // A header line and then a single data cell, which holds all the letters.
                    CsvProcessorService loader(
                        ByteStream::fromBytes("h\n" + QByteArray::fromStdString(huge) + "\n"));
                    // Loading and preprocessing take the cell as text; the number is demanded in
                    // the build, so all three steps are needed to reach the error.
                    runTask(loader.load());
                    loader.preprocess(LoadTableConfig());
                    RuntimeConfig config;
                    config.mapColumnConfig.set(u"col"_s, test::mapping(0));
                    loader.build(
                        test::pipelineOf({ test::column(u"col"_s, ColumnType::number) }), config);
                });
            },
            "#ERROR: Invald number xxx" },
        LongQuoteCase { "XlsxNoSuchSheet",
            [] {
                return failureOf([] {
                    // The workbook is a readable one with a single cell, so only the sheet name
                    // can fail.
                    LoadTableConfig config;
                    config.sheetName = hugeText;
                    test::loadedWorkbook({ { "t:a" } })->preprocess(config);
                });
            },
            "the workbook has no sheet named xxx" },
        LongQuoteCase { "XlsxMissingPart",
            [] { return failureOf([] { readXlsxWorkbook(workbookWithSheetPart(huge)); }); },
            "The workbook lacks the part xl/xxx" },
        LongQuoteCase { "LoaderOfNoKind",
            [] { return failureOf([] { createProcessor(hugeText, ByteStream::fromBytes({})); }); },
            "no loader for files of kind xxx" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace long_quote
