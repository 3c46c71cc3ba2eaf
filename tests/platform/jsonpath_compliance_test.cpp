#include "platform/json_reader.h"
#include "platform/jsonpath/jsonpath_query.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using plenwick::JsonPathError;
using plenwick::JsonPathQuery;

namespace {

using Json = nlohmann::ordered_json;

// The shared compliance suite for the query language: valid queries with their results
// (one order, or a list of acceptable orders) and invalid queries that must be rejected.
std::string suitePath()
{
    const std::filesystem::path beside = std::filesystem::path(PLENWICK_SOURCE_DIR).parent_path()
        / "shared/testdata/jsonpath/cts.json";
    if (std::filesystem::exists(beside))
        return beside.string();
    return "/work/shared/testdata/jsonpath/cts.json";
}

struct ComplianceCase {
    Json data;
};

void PrintTo(const ComplianceCase &c, std::ostream *os)
{
    *os << c.data["name"].get<std::string>() << ": " << c.data["selector"].get<std::string>();
}

std::vector<ComplianceCase> complianceCases()
{
    std::ifstream in(suitePath());
    if (!in)
        return {};
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ComplianceCase> cases;
    const Json suite = plenwick::readJson(text.str());
    for (const auto &item : suite["tests"])
        cases.push_back({item});
    return cases;
}

// Cases this evaluator answers otherwise, each with the reason.
const std::map<std::string, std::string> knownFailures = {};

// Object key order does not matter in a result, so both sides go through an unordered form.
nlohmann::json unordered(const Json &value)
{
    return nlohmann::json::parse(value.dump());
}

class JsonPathCompliance : public testing::TestWithParam<ComplianceCase> {};

TEST_P(JsonPathCompliance, Case)
{
    const Json &c = GetParam().data;
    const std::string name = c["name"];
    if (const auto known = knownFailures.find(name); known != knownFailures.end())
        GTEST_SKIP() << known->second;
    const std::string selector = c["selector"];
    if (c.value("invalid_selector", false)) {
        EXPECT_THROW(JsonPathQuery{selector}, JsonPathError);
        return;
    }
    const JsonPathQuery query(selector);
    Json result = Json::array();
    for (const Json *node : query.select(c["document"]))
        result.push_back(*node);
    if (c.contains("result")) {
        EXPECT_EQ(unordered(result), unordered(c["result"])) << result.dump();
        return;
    }
    bool any = false;
    for (const auto &acceptable : c["results"])
        any = any || unordered(result) == unordered(acceptable);
    EXPECT_TRUE(any) << result.dump();
}

INSTANTIATE_TEST_SUITE_P(Suite, JsonPathCompliance, testing::ValuesIn(complianceCases()));

TEST(JsonPathComplianceSuite, IsPresent)
{
    EXPECT_EQ(complianceCases().size(), 703u) << suitePath();
}

} // namespace
