#include "pipeline/io/json_processor.h"
#include "pipeline/io/processor_error.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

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
    ASSERT_EQ(rows.size(), GetParam().rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto &expected = GetParam().rows[r];
        ASSERT_EQ(rows[r].values.size(), expected.size()) << r;
        for (size_t c = 0; c < expected.size(); ++c) {
            if (expected[c])
                EXPECT_TRUE(rows[r].values[c].identical(*expected[c]))
                    << r << "," << c << ": " << rows[r].values[c].defaultText().toStdString();
            else
                EXPECT_TRUE(rows[r].values[c].isNone()) << r << "," << c;
        }
    }
}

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
        FAIL() << "load succeeded";
    } catch (const ProcessorError &error) {
        if (!GetParam().error.isEmpty())
            EXPECT_EQ(error.text(), GetParam().error);
        else
            EXPECT_TRUE(error.text().startsWith(u"the file is not JSON: "_s)) << error.what();
    }
    EXPECT_TRUE(loader.headerNames().isEmpty());
    EXPECT_TRUE(loader.simpleBuild().empty());
}

const QString notArrayOfObjects = u"the file is not a JSON array of objects"_s;

INSTANTIATE_TEST_SUITE_P(Json, JsonFailureCases,
    testing::Values(JsonLoaderFailureCase { "Object", R"({"a":1})", notArrayOfObjects },
        JsonLoaderFailureCase { "Number", "3", notArrayOfObjects },
        JsonLoaderFailureCase { "ArrayOfNumbers", "[1,2]", notArrayOfObjects },
        JsonLoaderFailureCase { "OneElementNotObject", R"([{"a":1},[2]])", notArrayOfObjects },
        JsonLoaderFailureCase { "NotJson", "[{\"a\":1},", {} },
        JsonLoaderFailureCase { "Empty", "", {} },
        JsonLoaderFailureCase { "TooDeep", QByteArray(600, '[') + QByteArray(600, ']'), {} },
        JsonLoaderFailureCase {
            "MalformedUtf8", "[{\"a\":\"\xC3\"}]", u"the file is not valid UTF-8"_s }),
    [](const auto &info) { return std::string(info.param.name); });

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

} // namespace
