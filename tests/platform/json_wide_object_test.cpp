// Objects with many keys read in time linear in their text: keys keep the order they come
// in, and a repeated key keeps its first place and takes its last value, as in a small one.
#include "platform/json_reader.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using plenwick::readJson;

namespace {

struct WideCase {
    const char *name;
    int keys;
    int repeatEvery; // every n-th key comes again at the end with a new value; 0: none
};

void PrintTo(const WideCase &c, std::ostream *os)
{
    *os << c.name;
}

// Key i of n in a scrambled order, so that no order of the reader's own could pass.
std::string keyAt(int i, int n)
{
    return "k" + std::to_string((int64_t(i) * 7919) % n);
}

struct Document {
    std::string text;
    std::vector<std::string> order; // keys in the order of their first place
    std::vector<int64_t> values; // each key's last value
};

Document wideObject(const WideCase &c)
{
    Document document;
    document.text = "{";
    for (int i = 0; i < c.keys; ++i) {
        document.order.push_back(keyAt(i, c.keys));
        document.values.push_back(i);
        document.text += (i > 0 ? ",\"" : "\"") + document.order.back() + "\":" + std::to_string(i);
    }
    if (c.repeatEvery > 0) {
        for (int i = 0; i < c.keys; i += c.repeatEvery) {
            document.values[size_t(i)] = -i - 1;
            document.text += ",\"" + keyAt(i, c.keys) + "\":" + std::to_string(-i - 1);
        }
    }
    document.text += "}";
    return document;
}

class JsonWideObjects : public testing::TestWithParam<WideCase> {};

TEST_P(JsonWideObjects, KeepOrderAndTheLastValueOfARepeatedKey)
{
    const Document expected = wideObject(GetParam());
    // Wrapped in an array beside a small object, so nested wide objects are read the same.
    const std::string text = "[" + expected.text + ",{\"a\":1,\"a\":2}]";
    const auto started = std::chrono::steady_clock::now();
    const nlohmann::ordered_json document = readJson(text);
    const auto took = std::chrono::steady_clock::now() - started;
    // A generous bound: the search per key it replaces took minutes for 100,000 keys.
    EXPECT_LT(took, std::chrono::seconds(5));

    ASSERT_EQ(document.size(), 2u);
    EXPECT_EQ(document[1].dump(), R"({"a":2})");
    const nlohmann::ordered_json &object = document[0];
    ASSERT_TRUE(object.is_object());
    ASSERT_EQ(object.size(), expected.order.size());
    size_t i = 0;
    for (auto member = object.begin(); member != object.end(); ++member, ++i) {
        ASSERT_EQ(member.key(), expected.order[i]) << "member " << i;
        ASSERT_EQ(member.value().get<int64_t>(), expected.values[i]) << member.key();
    }
}

INSTANTIATE_TEST_SUITE_P(JsonReader, JsonWideObjects,
    testing::Values(WideCase { "OneKey", 1, 0 }, WideCase { "OneKeyRepeated", 1, 1 },
        WideCase { "JustBelowTheIndex", 31, 2 }, WideCase { "AtTheIndex", 32, 3 },
        WideCase { "JustAboveTheIndex", 33, 1 }, WideCase { "AThousandKeys", 1000, 7 },
        WideCase { "AHundredThousandKeys", 100'000, 0 },
        WideCase { "AHundredThousandKeysSomeRepeated", 100'000, 10 }),
    [](const testing::TestParamInfo<WideCase> &info) { return std::string(info.param.name); });

// A repeated key whose first value was an object or array takes the later value whole, also
// in an object read through its index.
TEST(JsonWideObject, ARepeatedKeyReplacesAContainerWhole)
{
    std::string text = "{\"c\":{\"x\":1}";
    for (int i = 0; i < 40; ++i)
        text += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
    text += ",\"c\":[2],\"k0\":{\"y\":[3]}}";
    const nlohmann::ordered_json document = readJson(text);
    ASSERT_EQ(document.size(), 41u);
    EXPECT_EQ(document.begin().key(), "c");
    EXPECT_EQ(document["c"].dump(), "[2]");
    EXPECT_EQ(document["k0"].dump(), R"({"y":[3]})");
    EXPECT_EQ(std::next(document.begin()).key(), "k0");
}

} // namespace
