/*
 * Runs pipeline listings against a loopback service whose reply holds broken entries, and checks
 * that the good ones still come through. The parameterised cases set a whole reply body, call the
 * store through a real client and compare what was listed and what was only named by id. Two
 * helpers, one that splits a JSON array into its element texts and one that finds a text field of
 * an object, are then fed awkward text directly. The clone test takes a damaged pipeline through
 * sharing, cloning, listing and deletion.
 */
#include "pipeline/services/api_client.h"
#include "pipeline/services/global_pipeline_service.h"
#include "pipeline/services/json_list_entries.h"
#include "platform/json_writer.h"
#include "support/fake_service.h"
#include "support/qstring_print.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace plenwick {
namespace {

// Both arguments are pasted into the JSON as they are, so a caller must escape them first: the C++
// text p\"1 with its backslash becomes the id p"1 once read.
std::string item(const std::string &id, const std::string &name)
{
    return R"({"id":")" + id + R"(","uid":"u-)" + id + R"(","data":{"name":")" + name
        + R"(","description":"","input":{"columns":[],"variables":[]},"stages":[],)"
          R"("exports":[]}})";
}

// A document nested past the parser's limit, which no reading of the whole reply survives.
std::string deepItem(const std::string &id)
{
    // The depth is taken from the parser's own limit, so the entry stays too deep if that limit
    // changes. Its brackets balance, which leaves the depth as the only reason not to read it.
    const int depth = maxJsonDepth + 10;
    return R"({"id":")" + id + R"(","uid":"u","data":{"name":"Deep","x":)" + std::string(depth, '[')
        + std::string(depth, ']') + "}}";
}

// The expected names are written "name@id" in the order of the reply. An entry that has no text id
// stands in the unreadable list as an empty string.
struct ListingCase {
    const char *name;
    std::string body;
    QStringList names;
    QStringList unreadable; // the ids shown for the entries that did not read
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Failures then show the case's name.
void PrintTo(const ListingCase &c, std::ostream *os)
{
    *os << c.name;
}

class ServerListing : public testing::TestWithParam<ListingCase> {
protected:
    void SetUp() override
    {
        // A retry goes on at once in place of waiting on a timer.
        client.client().setWait([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        client.setToken(u"tok-1"_s);
    }

    // The order matters: the client needs the service's address and the store works on the client,
    // so each is built after what it uses and destroyed before it.
    FakeService service;
    ApiClient client { service.baseAddress() };
    GlobalPipelineService store { client };
    RecordingPageContext page;
};

TEST_P(ServerListing, KeepsEveryReadableEntryAndNamesTheOthersById)
{
    service.setReply(
        u"GET"_s, u"/v1/pipelines"_s, { 200, QByteArray::fromStdString(GetParam().body) });
    const PipelineListing listing = runTask(store.listPipelines(page));
    // Joining name and id catches a listing that pairs a name with the wrong id.
    QStringList names;
    for (const PipelineDetail &detail : listing.pipelines)
        names.append(detail.name + u"@"_s + detail.id);
    EXPECT_EQ(names, GetParam().names);
    QStringList unreadable;
    for (const UnreadablePipeline &entry : listing.unreadable) {
        unreadable.append(entry.id);
        EXPECT_FALSE(entry.error.isEmpty());
    }
    EXPECT_EQ(unreadable, GetParam().unreadable);
    // This flag is about the list as a whole, so damaged entries alone must not set it, nor may
    // they open an error dialog.
    EXPECT_FALSE(listing.listUnreadable);
    EXPECT_TRUE(page.errors.isEmpty());
}

// In "no_readable_id" the number, the text, the null, the array and the object whose id is 7 give
// five empty ids, while "Two" is still listed. "escaped_text" has quotes, brackets and a comma
// inside a name, where they must not end the entry.
INSTANTIATE_TEST_SUITE_P(GlobalStore, ServerListing,
    testing::Values(ListingCase { "empty", " [ ] ", {}, {} },
        ListingCase { "all_readable", "[" + item("p1", "One") + "," + item("p2", "Two") + "]",
            { u"One@p1"_s, u"Two@p2"_s }, {} },
        ListingCase { "no_data", "[" + item("p1", "One") + R"(,{"id":"p","uid":"u"}])",
            { u"One@p1"_s }, { u"p"_s } },
        ListingCase { "wrong_kinds",
            "[" + item("p1", "One") + R"(,{"id":"h1","uid":"u","data":{"stages":"x"}},)"
                + item("p2", "Two") + "]",
            { u"One@p1"_s, u"Two@p2"_s }, { u"h1"_s } },
        ListingCase { "nested_too_deeply", "[" + deepItem("deep1") + "," + item("p2", "Two") + "]",
            { u"Two@p2"_s }, { u"deep1"_s } },
        ListingCase { "no_readable_id",
            "[42,\"text\",null,[]," + item("p2", "Two") + R"(,{"id":7,"data":{}}])",
            { u"Two@p2"_s }, { u""_s, u""_s, u""_s, u""_s, u""_s } },
        ListingCase { "escaped_text",
            "[" + item("p\\\"1", "Say \\\"hi\\\" [not] {a} list, really") + "]",
            { u"Say \"hi\" [not] {a} list, really@p\"1"_s }, {} }),
    [](const testing::TestParamInfo<ListingCase> &info) { return std::string(info.param.name); });

// Only a reply that is not one array fails the listing as a whole.
TEST(ServerListingReply, ThatIsNotOneArrayFails)
{
    // The last two bodies begin with a complete array; what follows its closing bracket makes them
    // fail.
    for (const char *body :
        { "", "{}", "not json", "[", "[1,2", R"(["unclosed])", "[1] [2]", "[1]x" }) {
        SCOPED_TRACE(body);
        EXPECT_THROW(jsonArrayElements(body), JsonReadError);
    }
    // Blanks around an element are dropped, and a comma or bracket inside a string or a nested
    // object does not split it, so three elements come out.
    const std::vector<std::string_view> elements
        = jsonArrayElements(R"( [ 1 , "a,]" ,{"b":[1,2]} ])");
    EXPECT_EQ(elements, (std::vector<std::string_view> { "1", R"("a,]")", R"({"b":[1,2]})" }));
}

// A hostile pipeline that someone shared, once cloned into the user's list, stays listed by
// its id beside the user's own, and deleting it leaves them as they were.
TEST(ServerListingClone, AHostileSharedPipelineDoesNotLockTheUserOut)
{
    FakeService service;
    ApiClient client { service.baseAddress() };
    client.client().setWait([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    client.setToken(u"tok-1"_s);
    GlobalPipelineService store { client };
    RecordingPageContext page;
    // Only the document under "data" is copied out; the id "x" is left behind, as the service is
    // given the ids own1 and own2.
    const nlohmann::ordered_json own = nlohmann::ordered_json::parse(item("x", "Mine"))["data"];
    service.addPipeline(u"own1"_s, own);
    // The text under "input", where an object belongs, keeps this document from reading as a
    // pipeline.
    nlohmann::ordered_json hostile = { { "name", "<b>x</b>" }, { "input", "not an object" } };
    service.addSharedPipeline(u"share1"_s, u"other1"_s, hostile, FakeService::defaultShare());
    const QString code = runTask(store.share(page, u"other1"_s));
    runTask(store.createFromShare(page, code));
    service.addPipeline(u"own2"_s, own);

    PipelineListing listing = runTask(store.listPipelines(page));
    ASSERT_EQ(listing.pipelines.size(), 2u);
    EXPECT_EQ(listing.pipelines[0].id, u"own1"_s);
    EXPECT_EQ(listing.pipelines[1].id, u"own2"_s);
    ASSERT_EQ(listing.unreadable.size(), 1u);
    // The clone's id is not known beforehand, so it is taken from the listing, which is also the
    // only handle a user has for deleting it.
    const QString cloneId = listing.unreadable[0].id;
    EXPECT_FALSE(cloneId.isEmpty());

    runTask(store.deletePipeline(page, cloneId));
    listing = runTask(store.listPipelines(page));
    EXPECT_EQ(listing.pipelines.size(), 2u);
    EXPECT_TRUE(listing.unreadable.empty());
    EXPECT_TRUE(page.errors.isEmpty());
}

struct FieldCase {
    const char *name;
    const char *object;
    std::optional<QString> id;
};

void PrintTo(const FieldCase &c, std::ostream *os)
{
    *os << c.name;
}

class TopLevelField : public testing::TestWithParam<FieldCase> {};

TEST_P(TopLevelField, IsReadWithoutParsingTheRest)
{
    EXPECT_EQ(topLevelTextField(GetParam().object, "id"), GetParam().id);
}

// In "after_nested" the inner id lies one level down and the "id" in the array is no key, so
// "outer" is found. "broken_after" yields "k1" although the object never closes, which is how a
// damaged entry can still be named.
INSTANTIATE_TEST_SUITE_P(ServerListing, TopLevelField,
    testing::Values(FieldCase { "first", R"({"id":"a","x":1})", u"a"_s },
        FieldCase { "after_nested", R"({"x":{"id":"inner"},"y":["id"],"id":"outer"})", u"outer"_s },
        FieldCase { "value_named_id", R"({"x":"id","z":1})", std::nullopt },
        FieldCase { "escaped", R"({ "id" : "a\"b\u00e4" })", u"a\"b\u00e4"_s },
        FieldCase { "not_text", R"({"id":7})", std::nullopt },
        FieldCase { "broken_after", R"({"id":"k1","data":[[[[)", u"k1"_s },
        FieldCase { "not_an_object", R"(["id","a"])", std::nullopt },
        FieldCase { "unclosed_key", R"({"id)", std::nullopt }),
    [](const testing::TestParamInfo<FieldCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
