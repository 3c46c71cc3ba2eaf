/*
 * Checks the JSON loader through the texts simpleBuild shows, the typed values dataRow gives and
 * the errors of input it refuses. Tables of named cases drive most of the tests: the case's JSON
 * is loaded and the result compared by kind, content and, for texts, the way they are held. The
 * second namespace works below the loader, on the table reader, and compares a read cut up over
 * threads with a read of the same bytes as one document, which serves as the reference.
 */
#include "build_test_support.h"
#include "pipeline/io/json_processor.h"
#include "pipeline/io/json_table_read.h"
#include "pipeline/io/processor_error.h"
#include "platform/parallel_ranges.h"
#include "support/run_task.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

// Runs the load to its end, so the rows can be read as soon as this returns. A failed load throws
// from here and the loader is lost, so a test that looks at a loader after a failure has to make
// its own.
std::unique_ptr<JsonProcessorService> loadedJson(const QByteArray &bytes)
{
    auto loader = std::make_unique<JsonProcessorService>(ByteStream::fromBytes(bytes));
    runTask(loader->load());
    return loader;
}

// simpleBuild text forms: one row per object, values by position.
struct TextCase {
    const char *name;
    QByteArray json;
    QStringList headers;
    std::vector<std::vector<std::optional<QString>>> rows; // none: a slot left none
};

// GoogleTest finds this by argument-dependent lookup and prints the name when a case fails;
// without it the message would show the raw bytes of the struct.
void PrintTo(const TextCase &c, std::ostream *out)
{
    *out << c.name;
}

class JsonTextCases : public testing::TestWithParam<TextCase> {};

TEST_P(JsonTextCases, SimpleBuild)
{
    const auto loader = loadedJson(GetParam().json);
    EXPECT_EQ(loader->headerNames(), GetParam().headers);
    const auto rows = loader->simpleBuild();
    // The sizes are asserted, not just expected, because the loops below index both sides by them.
    ASSERT_EQ(rows.size(), GetParam().rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto &expected = GetParam().rows[r];
        ASSERT_EQ(rows[r].values.size(), expected.size()) << r;
        for (size_t c = 0; c < expected.size(); ++c) {
            // An empty text and a none are different results: a JSON null shows as an empty text,
            // while a value past the last named column leaves its slot none.
            if (expected[c])
                EXPECT_TRUE(rows[r].values[c].identical(*expected[c]))
                    << r << "," << c << ": " << rows[r].values[c].defaultText().toStdString();
            else
                EXPECT_TRUE(rows[r].values[c].isNone()) << r << "," << c;
        }
    }
}

// The first object alone names the columns. After {"a":1}, the object {"a":2,"z":"extra"} gives
// two slots, 2 and none, and {} gives no slots. Values go by their place, so {"b":3,"a":4} puts 3
// under a. Numbers show whether they were written as integers: 3 stays 3 and 3.0 stays 3.0. The
// last argument puts the case name into the test name, so names must be unique and hold no spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(Json, JsonTextCases,
    testing::Values(
        TextCase { "Scalars",
            R"([{"t":"x","i":3,"d":3.0,"f":0.1,"b":true,"n":null,"e":1e21,"s":1e-7}])",
            { u"t"_s, u"i"_s, u"d"_s, u"f"_s, u"b"_s, u"n"_s, u"e"_s, u"s"_s },
            { { u"x"_s, u"3"_s, u"3.0"_s, u"0.1"_s, u"true"_s, u""_s, u"1e+21"_s, u"1e-7"_s } } },
        TextCase { "NegativeAndFalse", R"([{"a":-2,"b":false,"c":-0.5}])",
            { u"a"_s, u"b"_s, u"c"_s }, { { u"-2"_s, u"false"_s, u"-0.5"_s } } },
        TextCase { "NestedAsCompactJson", R"([{"l":[1, "a", {"k": 2.5}],"o":{"x":null}}])",
            { u"l"_s, u"o"_s }, { { uR"([1,"a",{"k":2.5}])"_s, uR"({"x":null})"_s } } },
        TextCase { "ByPositionNotKey", R"([{"a":1,"b":2},{"b":3,"a":4}])", { u"a"_s, u"b"_s },
            { { u"1"_s, u"2"_s }, { u"3"_s, u"4"_s } } },
        TextCase { "LongerObjectLeavesSlotsNone", R"([{"a":1},{"a":2,"z":"extra"},{}])", { u"a"_s },
            { { u"1"_s }, { u"2"_s, std::nullopt }, {} } },
        TextCase { "EmptyArray", "[]", {}, {} },
        TextCase { "RepeatedKeyKeepsItsFirstPlaceAndLastValue", R"([{"a":1,"b":2,"a":3}])",
            { u"a"_s, u"b"_s }, { { u"3"_s, u"2"_s } } },
        TextCase {
            "EmptyFirstObjectNamesNoColumns", R"([{},{"a":1}])", {}, { {}, { std::nullopt } } },
        TextCase { "TextsKeepUnicode", "\xEF\xBB\xBF[{\"\xC3\xA4\":\"\xE2\x82\xAC\\u00e9\"}]",
            { u"ä"_s }, { { u"€é"_s } } }),
    [](const auto &info) { return std::string(info.param.name); });

struct JsonLoaderFailureCase {
    const char *name;
    QByteArray json;
    QString error; // empty: only checks that load fails
};

void PrintTo(const JsonLoaderFailureCase &c, std::ostream *out)
{
    *out << c.name;
}

class JsonFailureCases : public testing::TestWithParam<JsonLoaderFailureCase> {};

TEST_P(JsonFailureCases, LoadFails)
{
    JsonProcessorService loader(ByteStream::fromBytes(GetParam().json));
    try {
        runTask(loader.load());
        // FAIL returns from the test, so the checks after the try block run only when the load has
        // thrown a ProcessorError.
        FAIL() << "load succeeded";
    } catch (const ProcessorError &error) {
        // With no expected text the failure has to be a syntax error. Only its fixed beginning is
        // compared, which leaves the parser free in how it words the rest.
        if (!GetParam().error.isEmpty())
            EXPECT_EQ(error.text(), GetParam().error);
        else
            EXPECT_TRUE(error.text().startsWith(u"the file is not JSON: "_s)) << error.what();
    }
    // A failed load must leave nothing behind, not even from good elements before the bad one: in
    // NumberAfterObjects two objects come before the 3, and still there are no names and no rows.
    EXPECT_TRUE(loader.headerNames().isEmpty());
    EXPECT_TRUE(loader.simpleBuild().empty());
}

// Expected where the text is valid JSON but has the wrong shape, be it the outermost value or a
// single element.
const QString notArrayOfObjects = u"the file is not a JSON array of objects"_s;

INSTANTIATE_TEST_SUITE_P(Json, JsonFailureCases,
    testing::Values(JsonLoaderFailureCase { "Object", R"({"a":1})", notArrayOfObjects },
        JsonLoaderFailureCase { "Number", "3", notArrayOfObjects },
        JsonLoaderFailureCase { "ArrayOfNumbers", "[1,2]", notArrayOfObjects },
        JsonLoaderFailureCase { "OneElementNotObject", R"([{"a":1},[2]])", notArrayOfObjects },
        JsonLoaderFailureCase { "NotJson", "[{\"a\":1},", {} },
        // A text that is not JSON says so, even after an element that is no object.
        JsonLoaderFailureCase { "NotJsonAfterANumber", "[1,{\"a\":", {} },
        JsonLoaderFailureCase { "NotJsonAfterTheArray", "[{\"a\":1},2] x", {} },
        JsonLoaderFailureCase {
            "TooDeepAfterANumber", "[1," + QByteArray(600, '[') + QByteArray(601, ']'), {} },
        JsonLoaderFailureCase {
            "NumberAfterObjects", R"([{"a":1},{"a":2},3,{"a":4}])", notArrayOfObjects },
        JsonLoaderFailureCase { "Empty", "", {} },
        JsonLoaderFailureCase { "TooDeep", QByteArray(600, '[') + QByteArray(600, ']'), {} },
        JsonLoaderFailureCase {
            "MalformedUtf8", "[{\"a\":\"\xC3\"}]", u"the file is not valid UTF-8"_s },
        JsonLoaderFailureCase { "LoneHighSurrogate", R"([{"a":"x\ud83dy"}])", {} },
        JsonLoaderFailureCase { "LoneLowSurrogate", R"([{"a":"\ude00"}])", {} },
        JsonLoaderFailureCase {
            "EncodedSurrogate", "[{\"a\":\"\xED\xA0\x80\"}]", u"the file is not valid UTF-8"_s }),
    [](const auto &info) { return std::string(info.param.name); });

// The calls that belong to table loading are answered with empty results, not errors. That holds
// for columnData(0) too, although the file does have a first column, and preprocess leaves the
// names as load set them.
TEST(JsonLoader, OtherOperationsGiveNothing)
{
    const auto loader = loadedJson(R"([{"a":"1"}])");
    loader->preprocess(LoadTableConfig());
    EXPECT_EQ(loader->headerNames(), QStringList { u"a"_s });
    EXPECT_TRUE(loader->tableColumns().empty());
    EXPECT_TRUE(loader->columnData(0).empty());
    RuntimeConfig config;
    EXPECT_TRUE(loader->build(PipelineDetail(), config).empty());
}

// Where simpleBuild gives texts, dataRow keeps the JSON types: 2 is a 64-bit integer, 2.5 a
// double, and null is a none instead of an empty text.
TEST(JsonLoader, DataRowsAsValues)
{
    const auto loader = loadedJson(R"([{"a":"x","b":2,"c":2.5,"d":true,"e":null,"f":[1]}])");
    ASSERT_EQ(loader->dataRowCount(), 1);
    const ValueList row = loader->dataRow(0);
    ASSERT_EQ(row.size(), 6u);
    EXPECT_TRUE(row[0].identical(u"x"_s));
    EXPECT_TRUE(row[1].identical(int64_t(2)));
    EXPECT_TRUE(row[2].identical(2.5));
    EXPECT_TRUE(row[3].identical(true));
    EXPECT_TRUE(row[4].isNone());
    ASSERT_TRUE(row[5].isList());
    EXPECT_TRUE(row[5].items()[0].identical(int64_t(1)));
}

// The texts of the data rows, in lists and maps too, read as the file says, and those of
// Latin-1 alone take one byte a character; map keys are names, not cells, and stay as they
// are.
struct JsonRowTextCase {
    const char *name;
    QByteArray cell; // the JSON of the value of "a"
    Value expected; // texts, and lists and maps of them
    // One flag covers the whole value, so the texts within a case must all be of the same sort. It
    // is not looked at when the value holds no text: Numbers and Object pass false without effect.
    bool oneByteACharacter; // of every text in the value
    QString shown = {}; // simpleBuild's text when the value is no text
};

void PrintTo(const JsonRowTextCase &c, std::ostream *out)
{
    *out << c.name;
}

// The same content: texts equal whatever their form, lists and maps item by item.
void expectJsonRowContent(const Value &value, const Value &expected, bool oneByteACharacter)
{
    // The branches below read both values by the kind of the first, so the kinds must agree. An
    // ASSERT returns from this call alone: a mismatch inside a list ends the check of that item,
    // and the items after it are still compared.
    ASSERT_EQ(value.kind(), expected.kind());
    if (value.isText()) {
        EXPECT_EQ(value.text(), expected.text());
        EXPECT_TRUE(value.identical(expected));
        // Equal content would not reveal a Latin-1 text held in a wider form, so the form is
        // checked separately.
        EXPECT_EQ(heldOneByteACharacter(value), oneByteACharacter) << value.text().toStdString();
        expectExportsAsText(value, expected.text());
    } else if (value.isList()) {
        ASSERT_EQ(value.items().size(), expected.items().size());
        for (size_t i = 0; i < value.items().size(); ++i)
            expectJsonRowContent(value.items()[i], expected.items()[i], oneByteACharacter);
    } else if (value.isMap()) {
        ASSERT_EQ(value.entries().size(), expected.entries().size());
        for (size_t i = 0; i < value.entries().size(); ++i) {
            // Entries are compared by position, so both maps must give them in the same order.
            // Keys only have to be equal; their form is not checked.
            EXPECT_EQ(value.entries()[i].first, expected.entries()[i].first);
            expectJsonRowContent(
                value.entries()[i].second, expected.entries()[i].second, oneByteACharacter);
        }
    } else {
        EXPECT_TRUE(value.identical(expected));
    }
}

class JsonRowTexts : public testing::TestWithParam<JsonRowTextCase> {};

TEST_P(JsonRowTexts, ReadAsTheFileSays)
{
    const JsonRowTextCase &c = GetParam();
    // The cell is pasted in as raw JSON, so the text cases bring their own quotes.
    const auto loader = loadedJson("[{\"a\":" + c.cell + ",\"b\":1}]");
    ASSERT_EQ(loader->dataRowCount(), 1);
    const ValueList row = loader->dataRow(0);
    ASSERT_EQ(row.size(), 2u);
    expectJsonRowContent(row[0], c.expected, c.oneByteACharacter);
}

TEST_P(JsonRowTexts, ShownAsTheFileSays)
{
    const JsonRowTextCase &c = GetParam();
    const auto loader = loadedJson("[{\"a\":" + c.cell + ",\"b\":1}]");
    const auto rows = loader->simpleBuild();
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].values.size(), 2u);
    // simpleBuild makes a text of every cell. A text case expects its own text, any other case its
    // compact JSON: [1, 2.5, true, null] is shown as [1,2.5,true,null].
    const QString shown = c.expected.isText() ? c.expected.text() : c.shown;
    // Latin-1 ends at U+00FF, so ÿ still fits and € (U+20AC) does not; an empty text counts as
    // Latin-1. This is worked out from the shown text because the case's flag speaks of the texts
    // inside the value: Numbers has it false, yet its JSON is all ASCII.
    const bool latin1 = std::all_of(
        shown.begin(), shown.end(), [](QChar character) { return character.unicode() < 0x100; });
    // The number under b goes through the same checks as the case's cell, since it too has to come
    // out as a text.
    for (const auto &[cell, text] :
        { std::pair(rows[0].values[0], shown), std::pair(rows[0].values[1], u"1"_s) }) {
        ASSERT_TRUE(cell.isText());
        EXPECT_EQ(cell.text(), text);
        EXPECT_TRUE(cell.identical(Value(text)));
        expectExportsAsText(cell, text);
    }
    EXPECT_EQ(heldOneByteACharacter(rows[0].values[0]), latin1);
    EXPECT_TRUE(heldOneByteACharacter(rows[0].values[1]));
}

// Longer than the text of EightAscii, so that both sides of that length are covered.
const QString jsonLongAscii = u"a text of more than eight characters"_s;

INSTANTIATE_TEST_SUITE_P(Json, JsonRowTexts,
    testing::Values(JsonRowTextCase { "Empty", R"("")", u""_s, true },
        JsonRowTextCase { "ShortAscii", R"("north")", u"north"_s, true },
        JsonRowTextCase { "EightAscii", R"("12345678")", u"12345678"_s, true },
        JsonRowTextCase { "LongAscii", "\"" + jsonLongAscii.toUtf8() + "\"", jsonLongAscii, true },
        JsonRowTextCase { "ZeroEscaped", R"("a\u0000b")", QString::fromUtf16(u"a\0b", 3), true },
        JsonRowTextCase { "Latin1", R"("café Straße")", u"café Straße"_s, true },
        JsonRowTextCase {
            "Latin1Escaped", R"("caf\u00e9 Stra\u00DFe \u00ff")", u"café Straße ÿ"_s, true },
        JsonRowTextCase { "ShortAccent", R"("é")", u"é"_s, true },
        JsonRowTextCase { "Euro", R"("12 €")", u"12 €"_s, false },
        JsonRowTextCase { "EuroEscaped", R"("12 \u20ac and more")", u"12 € and more"_s, false },
        JsonRowTextCase { "Cjk", R"("東京都渋谷区")", u"東京都渋谷区"_s, false },
        JsonRowTextCase { "Emoji", R"("smile 😀")", u"smile 😀"_s, false },
        JsonRowTextCase { "EmojiEscaped", R"("smile \ud83d\ude00")", u"smile 😀"_s, false },
        JsonRowTextCase { "InAList", R"(["north", "café au lait, long", "", ["ß"]])",
            Value::list({ u"north"_s, u"café au lait, long"_s, u""_s, Value::list({ u"ß"_s }) }),
            true, uR"(["north","café au lait, long","",["ß"]])"_s },
        JsonRowTextCase { "InAMap", R"({"k":"a long text in a map", "é":{"ü":"ü"}})",
            Value::map({ { u"k"_s, u"a long text in a map"_s },
                { u"é"_s, Value::map({ { u"ü"_s, u"ü"_s } }) } }),
            true, uR"({"k":"a long text in a map","é":{"ü":"ü"}})"_s },
        JsonRowTextCase { "BeyondLatin1InAListAndAMap", R"(["€", {"東":"東京"}, "😀"])",
            Value::list({ u"€"_s, Value::map({ { u"東"_s, u"東京"_s } }), u"😀"_s }), false,
            uR"(["€",{"東":"東京"},"😀"])"_s },
        JsonRowTextCase { "Numbers", R"([1, 2.5, true, null])",
            Value::list({ int64_t(1), 2.5, true, Value() }), false, u"[1,2.5,true,null]"_s },
        JsonRowTextCase { "Object", R"({"a":1})", Value::map({ { u"a"_s, int64_t(1) } }), false,
            uR"({"a":1})"_s }),
    [](const auto &info) { return std::string(info.param.name); });

// A text repeated down a column reads the same in every row.
TEST(JsonLoader, RepeatedTextsReadTheSameInEveryRow)
{
    // Builds a hundred equal objects, one text in ASCII and one with a ß. The comma goes before
    // each object but the first, which keeps the array valid JSON.
    QByteArray json = "[";
    constexpr int rowCount = 100;
    for (int r = 0; r < rowCount; ++r)
        json += QByteArray(r ? "," : "") + R"({"a":"the same long text","b":"Straße"})";
    json += "]";
    const auto loader = loadedJson(json);
    ASSERT_EQ(loader->dataRowCount(), rowCount);
    for (int r = 0; r < rowCount; ++r) {
        const ValueList row = loader->dataRow(r);
        ASSERT_EQ(row.size(), 2u);
        EXPECT_EQ(row[0].text(), u"the same long text"_s) << r;
        EXPECT_EQ(row[1].text(), u"Straße"_s) << r;
        EXPECT_TRUE(heldOneByteACharacter(row[0])) << r;
    }
}

} // namespace

namespace json_loader_threads_test {

// What a read gives, to compare reads: the names and rows, or the failure's text.
struct JsonReadOutcome {
    QStringList headers;
    std::vector<ValueList> rows;
    QString failure;
};

// Makes a ProcessorError part of the result, so that a failing read can be compared like a good
// one. The names and rows are set only once the read has returned, so after a failure they are
// empty. Other exceptions pass through.
JsonReadOutcome readOutcome(const QByteArray &json, bool asOneDocument)
{
    JsonReadOutcome outcome;
    // The size is given because some cases hold zero bytes, at which a view made from the pointer
    // alone would end. The view does not own the bytes; json has to outlive the read.
    const std::string_view utf8(json.constData(), size_t(json.size()));
    try {
        JsonTable table = asOneDocument ? readJsonTableAsOneDocument(utf8) : readJsonTable(utf8);
        outcome.headers = std::move(table.headerNames);
        outcome.rows = std::move(table.rows);
    } catch (const ProcessorError &error) {
        outcome.failure = error.text();
    }
    return outcome;
}

// Equal content, lists and maps item by item.
bool sameContent(const Value &a, const Value &b)
{
    if (a.kind() != b.kind())
        return false;
    if (a.isList()) {
        // The sizes are compared first because this form of std::equal reads as many items of b as
        // a has, and would run past the end of a shorter list. The form used for maps takes both
        // ends and checks the lengths itself.
        return a.items().size() == b.items().size()
            && std::equal(a.items().begin(), a.items().end(), b.items().begin(), sameContent);
    }
    if (a.isMap()) {
        return std::equal(a.entries().begin(), a.entries().end(), b.entries().begin(),
            b.entries().end(), [](const auto &x, const auto &y) {
                return x.first == y.first && sameContent(x.second, y.second);
            });
    }
    return a.identical(b);
}

struct JsonThreadsCase {
    const char *name;
    QByteArray json;
};

void PrintTo(const JsonThreadsCase &c, std::ostream *out)
{
    *out << c.name;
}

// The array is left open after forty objects, and the tail decides how it ends: "]" completes it,
// ",7]" adds an element that is no object. The text in s holds commas, brackets, braces and
// escaped quotes, none of which may be taken for structure when the array is cut into elements.
QByteArray manyObjectsThen(const QByteArray &tail)
{
    QByteArray json = "[";
    for (int r = 0; r < 40; ++r)
        json += QByteArray(r ? "," : "") + R"({"a":)" + QByteArray::number(r)
            + R"(,"s":"x, [y] {z} \"q\"","l":[1,{"k":[]}]})";
    return json + tail;
}

// The whole literal, zero bytes and all.
template <size_t size> QByteArray withZeroBytes(const char (&text)[size])
{
    // The array size counts the literal's own ending zero, which the subtraction takes off.
    // Without a length, QByteArray would stop at the first zero byte.
    return QByteArray(text, qsizetype(size) - 1);
}

class JsonThreadCases : public testing::TestWithParam<JsonThreadsCase> {};

// Cut into elements read on four threads, each element a range of its own, or read as one
// document: the same names, rows and errors, the errors' places among them.
TEST_P(JsonThreadCases, ElementsReadOnFourThreadsGiveWhatOneDocumentGives)
{
    const JsonReadOutcome whole = readOutcome(GetParam().json, true);
    // Has to be in place before the cut read. As each element is a range of its own, even arrays
    // of two elements are divided.
    const ParallelismOverride parallelism(4, 1);
    const JsonReadOutcome cut = readOutcome(GetParam().json, false);
    // When both reads fail, their names and rows are empty and match trivially, so this comparison
    // carries the failing cases.
    EXPECT_EQ(cut.failure, whole.failure);
    EXPECT_EQ(cut.headers, whole.headers);
    ASSERT_EQ(cut.rows.size(), whole.rows.size());
    for (size_t r = 0; r < whole.rows.size(); ++r) {
        ASSERT_EQ(cut.rows[r].size(), whole.rows[r].size()) << r;
        for (size_t c = 0; c < whole.rows[r].size(); ++c)
            EXPECT_TRUE(sameContent(cut.rows[r][c], whole.rows[r][c])) << r << "," << c;
    }
}

// DeepestAllowed nests 512 levels, the outer array and 511 inside it, and OneTooDeep nests 513. An
// element read alone lacks the outer level, so the cut read has to count it to agree.
// NumberThenNotJson holds two faults, and both reads must report the same one. The literal of
// MarkAtAnElementStart is split before the 2 because a hex escape takes every hex digit that
// follows, and \xBF2 would be a single escape.
INSTANTIATE_TEST_SUITE_P(Json, JsonThreadCases,
    testing::Values(JsonThreadsCase { "ManyObjects", manyObjectsThen("]") },
        JsonThreadsCase { "SpacesAndLinesAround", "\r\n [ {\"a\":1} ,\n\t{\"a\" : [ ] } ] \n" },
        JsonThreadsCase { "EmptyArray", "[ ]" },
        JsonThreadsCase { "RepeatedKeys", R"([{"a":1,"b":2,"a":3},{"b":{"c":1,"c":2}}])" },
        JsonThreadsCase { "NotJsonLate", manyObjectsThen(R"(,{"a":tru}])") },
        JsonThreadsCase { "NumberLate", manyObjectsThen(",7]") },
        JsonThreadsCase { "NumberThenNotJson", manyObjectsThen(",7,{]") },
        JsonThreadsCase { "TrailingComma", manyObjectsThen(",]") },
        JsonThreadsCase { "TwoValuesInAnElement", manyObjectsThen(R"(,{"a":1} {"a":2}])") },
        JsonThreadsCase { "MoreAfterTheArray", manyObjectsThen("] []") },
        JsonThreadsCase { "NeverCloses", manyObjectsThen(R"(,{"a":"]}")") },
        JsonThreadsCase { "BracketsCrossed", manyObjectsThen(R"(,{"a":[}])") },
        // The reader ends the text at a zero byte, whether or not an element ends there.
        JsonThreadsCase { "ZeroByteInANumber", withZeroBytes("[1844\0\0 67]") },
        JsonThreadsCase { "ZeroByteInAText", manyObjectsThen(withZeroBytes(",{\"a\":\"x\0y\"}]")) },
        // The reader given an element alone would pass over a byte-order mark at its start.
        JsonThreadsCase { "MarkAtAnElementStart",
            "[{\"a\":8},\xEF\xBB\xBF"
            "2]" },
        JsonThreadsCase { "MarkAtTheFirstElement", "[\xEF\xBB\xBF{\"a\":8}]" },
        JsonThreadsCase {
            "DeepestAllowed", "[" + QByteArray(511, '[') + QByteArray(511, ']') + "]" },
        JsonThreadsCase { "OneTooDeep",
            manyObjectsThen("," + QByteArray(512, '[') + QByteArray(512, ']') + "]") }),
    [](const auto &info) { return std::string(info.param.name); });

// The progress follows the elements read and ends whole; a text read again as one document
// can tell nothing.
TEST(JsonLoader, ProgressFollowsTheElementsRead)
{
    const ParallelismOverride parallelism(4, 1);
    // The tail ",{]" breaks the syntax after forty good objects. That text is read again as one
    // document, and -1.0 is the fraction when nothing can be told.
    for (const auto &[json, fraction] :
        { std::pair(manyObjectsThen("]"), 1.0), std::pair(manyObjectsThen(",{]"), -1.0) }) {
        // Made anew for each text, so the full fraction of the first cannot carry over into the
        // second.
        LoadProgress progress;
        try {
            (void)readJsonTable(std::string_view(json.constData(), size_t(json.size())), &progress);
        } catch (const ProcessorError &) {
        }
        // Checked after a failed read as well, which is why the exception is swallowed above. The
        // comparison is exact: a finished read must end at 1.0 itself, not near it.
        EXPECT_EQ(progress.fraction(), fraction);
    }
}

} // namespace json_loader_threads_test
