/*
 * Tests the logic under the webhook settings form without building any widgets. It covers
 * switching the HTTP method, converting between slider positions and stored values, filling test
 * values, rendering a reply and the draft that is edited before saving. The last test covers
 * LatestRequest, which hands out a token per request and accepts a reply only while its token is
 * the newest.
 */
#include "ui/models/latest_request.h"
#include "ui/models/webhook_draft.h"
#include "ui/models/webhook_settings_model.h"

#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using enum WebhookMethod;

struct MethodCase {
    const char *name;
    WebhookMethod from;
    WebhookMethod to;
    bool bodyKept;
};

void PrintTo(const MethodCase &c, std::ostream *out)
{
    *out << c.name;
}

class MethodPicks : public testing::TestWithParam<MethodCase> {};

// Switching to GET from another method empties the body; other switches leave it alone. Picking
// GET when it is already set changes nothing, so a body stored with it stays, as the getToGet case
// shows.
TEST_P(MethodPicks, OnlyGetEmptiesTheBody)
{
    WebhookConfig config;
    config.method = GetParam().from;
    config.body = u"{\"a\":{::COLUMN:nm}}"_s;
    const QString before = config.body;
    pickWebhookMethod(config, GetParam().to);
    EXPECT_EQ(config.method, GetParam().to);
    EXPECT_EQ(config.body, GetParam().bodyKept ? before : QString());
}

INSTANTIATE_TEST_SUITE_P(WebhookSettingsModel, MethodPicks,
    testing::Values(MethodCase { "postToPost", post, post, true },
        MethodCase { "postToPut", post, put, true }, MethodCase { "putToPatch", put, patch, true },
        MethodCase { "patchToDelete", patch, delete_, true },
        MethodCase { "deleteToPost", delete_, post, true },
        MethodCase { "postToGet", post, get, false },
        MethodCase { "deleteToGet", delete_, get, false },
        MethodCase { "getToGet", get, get, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WebhookSettingsModel, SlidersShowStoredValuesAtTheNearestStep)
{
    // Sleep runs from 0 in steps of 100 and timeout from 200 in steps of 200, so the last
    // positions are 20 * 100 = 2000 and 200 + 49 * 200 = 10000.
    EXPECT_EQ(sleepSteps.positions(), 20);
    EXPECT_EQ(timeoutSteps.positions(), 49);
    EXPECT_EQ(sleepSteps.positionOf(0), 0);
    EXPECT_EQ(sleepSteps.positionOf(2000), 20);
    EXPECT_EQ(sleepSteps.positionOf(5000), 20) << "above the range: the right end";
    // Halves round up: 149 is 1.49 steps and gives 1, 150 is 1.5 steps and gives 2. Likewise a
    // timeout of 5100 is (5100 - 200) / 200 = 24.5 steps and gives 25.
    EXPECT_EQ(sleepSteps.positionOf(149), 1);
    EXPECT_EQ(sleepSteps.positionOf(150), 2);
    EXPECT_EQ(timeoutSteps.positionOf(5000), 24);
    EXPECT_EQ(timeoutSteps.positionOf(100), 0);
    EXPECT_EQ(timeoutSteps.positionOf(30000), 49);
    EXPECT_EQ(timeoutSteps.positionOf(5100), 25);
    EXPECT_EQ(sleepSteps.valueAt(3), 300);
    EXPECT_EQ(timeoutSteps.valueAt(0), 200);
    EXPECT_EQ(timeoutSteps.valueAt(49), 10000);
}

TEST(WebhookSettingsModel, TestDefaultsFillOnlyWhatIsMissing)
{
    StageContext ctx;
    ctx.columns = { std::make_shared<TableColumn>(u"n"_s, ColumnType::number, u"n"_s),
        std::make_shared<TableColumn>(u"t"_s, ColumnType::text, u"t"_s),
        std::make_shared<TableColumn>(u"d"_s, ColumnType::date, u"d"_s) };
    ctx.variables = { std::make_shared<TableColumn>(u"v"_s, ColumnType::text, u"v"_s) };
    TestValues values;
    values.insert(u"t"_s, Value(u"kept"_s));
    // The key is present but holds no value, so checking only whether the map contains it would
    // leave this variable unfilled.
    values.insert(u"v"_s, Value());
    fillWebhookTestDefaults(values, ctx);
    EXPECT_EQ(values.value(u"n"_s).toDouble(), 1.0);
    EXPECT_EQ(values.value(u"t"_s).text(), u"kept"_s);
    EXPECT_TRUE(values.value(u"d"_s).isDateTime());
    EXPECT_EQ(values.value(u"v"_s).text(), u"foobar"_s) << "none counts as missing";
}

TEST(WebhookSettingsModel, CardAndJsonPathTexts)
{
    // With the flag set, the card shows the readable text only, and the content of the script
    // element is dropped along with the tags.
    const QByteArray html = "<p>Hi</p><script>var x = 1;</script>";
    EXPECT_EQ(webhookCardText(html, false), QString::fromUtf8(html));
    EXPECT_EQ(webhookCardText(html, true), u"Hi"_s);
    EXPECT_EQ(webhookJsonPathResult(u"$.a[*]"_s, "{\"a\":[1,2]}"), u"1,2"_s);
    EXPECT_EQ(webhookJsonPathResult(u"$.a[*]"_s, html), QString()) << "not JSON";
    EXPECT_EQ(webhookJsonPathResult(u"$.["_s, "{\"a\":1}"), QString())
        << "a path that does not read";
}

TEST(WebhookSettingsModel, TheDraftSavesAnUnshownBodyAsStoredAndGetEmptiesIt)
{
    WebhookConfig config;
    config.method = post;
    config.body = u"{::COLUMN:nm} and {::VAR:x}"_s;
    WebhookDraft draft(config);
    // The body is read before anything has shown or edited it, so the draft must hand back the
    // stored text with its placeholders intact.
    EXPECT_EQ(draft.current().body, config.body);
    // Kept to compare by pointer: put after post must go on using the same encoder object, while
    // get must bring a new one.
    const ColumnAwareEncoderPtr first = draft.encoder;
    draft.pickMethod(put);
    EXPECT_EQ(draft.encoder, first);
    EXPECT_EQ(draft.current().body, config.body);
    draft.pickMethod(get);
    EXPECT_NE(draft.encoder, first);
    // The new encoder has to point at the draft's own map, or test values entered later would not
    // reach it.
    EXPECT_EQ(draft.encoder->testValues, draft.testValues) << "one shared test-value map";
    EXPECT_EQ(draft.current().body, QString());
}

TEST(LatestRequest, OnlyTheNewestPressIsShownAndANewPressClearsTheOld)
{
    LatestRequest<int> state;
    // Two requests overlap here and the second one answers first; the late reply to the first must
    // change neither the answer nor the loading state.
    const int slow = state.start();
    const int fast = state.start();
    EXPECT_TRUE(state.loading());
    EXPECT_TRUE(state.finish(fast, 2));
    EXPECT_FALSE(state.finish(slow, 1)) << "a slower earlier reply is dropped";
    EXPECT_EQ(state.answer(), 2);
    EXPECT_FALSE(state.loading());

    // Starting a request clears the previous outcome at once, the answer here and the error text
    // further down.
    const int failing = state.start();
    EXPECT_FALSE(state.answer()) << "an old answer never stands for a new request";
    EXPECT_TRUE(state.fail(failing, u"refused"_s));
    EXPECT_EQ(state.error(), u"refused"_s);
    EXPECT_FALSE(state.loading());

    const int pending = state.start();
    EXPECT_TRUE(state.error().isEmpty());
    // A reset also makes the pending token stale, so its reply is refused even though no newer
    // request was started.
    state.reset();
    EXPECT_FALSE(state.finish(pending, 3)) << "a reply after the tab was left is dropped";
    EXPECT_FALSE(state.answer());
    EXPECT_FALSE(state.loading());
}

} // namespace
} // namespace plenwick
