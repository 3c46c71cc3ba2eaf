/*
 * Exercises the web-hook settings page against a local HTTP server, from editing fields and
 * headers to sending a test request and saving or cancelling. A test opens the page with a config,
 * works its widgets by key, then reads the labels, the page's draft and the configs handed on by
 * Save. Requests are asynchronous: pressTest() only starts one, and testDone() must come before
 * the card or status is read. Failed requests share one parameterised test, which first gets a
 * good reply so that its removal can be seen.
 */
#include "formula/cast.h"
#include "support/loopback_http_server.h"
#include "ui/editor/chips/chips_input_editing_controller.h"
#include "ui/editor/column_aware_text_field.h"
#include "ui/editor/editor_test_support.h"
#include "ui/editor/text_with_formula_input.h"
#include "ui/editor/webhook.h"
#include "ui/editor/webhook_settings.h"
#include "ui/editor/webhook_tester.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/navigator.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/tab_controller.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using Reply = LoopbackHttpServer::Reply;
using Request = LoopbackHttpServer::Request;
using test::find;
using test::settle;
using test::waitUntil;

// The web-hook page over the editor's test table, pushed on a navigator of its own; what
// Save hands on is kept.
class WebhookPage : public testing::Test {
protected:
    // Can be called more than once in a test: each call replaces the navigator and the page, while
    // saved keeps its entries. The config is taken by value, so the caller's copy stays unchanged
    // for comparison. The wide flag sets both the window size and the stage context, which keeps
    // the two in agreement.
    void open(WebhookConfig config, bool wide = true)
    {
        navigator = test::makeNavigator(wide ? QSize(1200, 900) : QSize(420, 800));
        StageContext ctx(table.columns, wide, nullptr, table.variables);
        page = new Webhook(
            std::move(config), ctx, [this](const WebhookConfig &done) { saved.push_back(done); });
        // The outcome's done flag turns true once the pushed page has closed, whether by Save or
        // by Cancel.
        outcome = test::watch(pushWidget(navigator.get(), wide, page));
        settle();
    }
    QWidget *top() const { return navigator->topContent(); }
    // Asks whether the widget would be visible if the page were, so the state of the window itself
    // does not matter. A key that is not found counts as not shown.
    bool shown(const QString &key) const
    {
        QWidget *widget = find(page, key);
        return widget && widget->isVisibleTo(page);
    }
    // The label has to exist, as the result of find is used directly. For a widget that may be
    // absent, ask shown() first.
    QString text(const QString &key) const { return find<QLabel>(page, key)->text(); }
    // Picks an entry by its exact text. The activated signal is emitted by hand because
    // setCurrentIndex does not send it; this also imitates a user choosing the entry that is
    // already shown.
    void choose(const QString &key, const QString &item)
    {
        auto *dropdown = find<OutlinedDropdown>(page, key);
        const int index = dropdown->items().indexOf(item);
        ASSERT_GE(index, 0) << item.toStdString();
        dropdown->comboBox()->setCurrentIndex(index);
        Q_EMIT dropdown->comboBox()->activated(index);
        settle();
    }
    void showTab(int index)
    {
        page->scaffold()->tabController()->setIndex(index);
        settle();
    }
    WebhookTester *tester() const { return page->tester(); }
    QString card() const { return find<QPlainTextEdit>(page, u"webhook_card"_s)->toPlainText(); }
    // Returns without waiting for the reply, which lets a test press again or close the page while
    // a request is under way.
    void pressTest()
    {
        find<QPushButton>(page, u"webhook_test"_s)->click();
        settle();
    }
    // Becomes true when loading ends, after an error as well as after a reply, and is false if the
    // wait runs out first.
    bool testDone()
    {
        return waitUntil([this] { return !tester()->loading(); });
    }
    // Searches the whole navigator, not only the top content as the sheet helpers do.
    void press(const QString &key)
    {
        auto *button = find<QAbstractButton>(navigator.get(), key);
        ASSERT_TRUE(button) << key.toStdString();
        button->click();
        settle();
    }
    void typeInSheet(const QString &key, const QString &typed)
    {
        QWidget *field = find(top(), key);
        ASSERT_TRUE(field) << key.toStdString();
        QLineEdit *edit = field->findChild<QLineEdit *>();
        edit->setFocus();
        // Selecting first makes the typed text replace the old value: "3" over "1" gives "3", not
        // "13".
        edit->selectAll();
        test::typeText(edit, typed);
    }
    // The page and the header sheet both use the key "save_button", so the search is limited to
    // the top content.
    void saveSheet()
    {
        test::tap(find<QPushButton>(top(), u"save_button"_s));
        settle();
    }

    test::EditorTable table;
    // Declared before the navigator and so destroyed after it, which keeps the server alive while
    // the pages go.
    LoopbackHttpServer server;
    std::unique_ptr<Navigator> navigator;
    std::shared_ptr<test::Outcome> outcome;
    // Turns null when the page is deleted, which the test for closing mid-request waits on.
    QPointer<Webhook> page;
    // Gains one entry for each Save, so it stays empty after Cancel.
    std::vector<WebhookConfig> saved;
};

// Fills in the method and the address alone; the remaining settings keep the defaults of
// WebhookConfig.
WebhookConfig at(
    const LoopbackHttpServer &server, const char *path, WebhookMethod method = WebhookMethod::get)
{
    WebhookConfig config;
    config.method = method;
    config.url = server.address(QString::fromLatin1(path));
    return config;
}

TEST_F(WebhookPage, ANewConfigShowsItsDefaults)
{
    open(WebhookConfig::defaultNew());
    EXPECT_EQ(find<OutlinedDropdown>(page, u"webhook_method"_s)->currentText(), u"GET"_s);
    EXPECT_EQ(find<OutlinedDropdown>(page, u"webhook_value_type"_s)->currentText(), u"content"_s);
    EXPECT_FALSE(shown(u"webhook_body"_s));
    EXPECT_FALSE(shown(u"webhook_json_path"_s));
    EXPECT_EQ(text(u"webhook_sleep_text"_s), u"Wait 0 milliseconds between requests"_s);
    EXPECT_EQ(text(u"webhook_timeout_text"_s), u"Timeout for request: 5000 milliseconds"_s);
    showTab(1);
    // Before the first reply the label shows its prefix with no code after it.
    EXPECT_EQ(text(u"webhook_status"_s), u"Status Code: "_s);
    EXPECT_EQ(card(), QString());
    EXPECT_FALSE(shown(u"webhook_json_path_result"_s));
}

TEST_F(WebhookPage, MethodsKeepTheBodyUntilGetAndSaveStoresIt)
{
    WebhookConfig config = at(server, "/p", WebhookMethod::post);
    config.body = u"{\"n\":\"{::COLUMN:nm}\"}"_s;
    open(config);
    EXPECT_EQ(find<OutlinedDropdown>(page, u"webhook_method"_s)->currentText(), u"POST"_s);
    ASSERT_TRUE(shown(u"webhook_body"_s));
    // Choosing the current method again still sends activated, so this checks that the handler
    // leaves the body alone.
    choose(u"webhook_method"_s, u"POST"_s);
    EXPECT_EQ(page->draft().current().body, config.body) << "the shown method changes nothing";
    choose(u"webhook_method"_s, u"PATCH"_s);
    EXPECT_EQ(page->draft().current().body, config.body);
    // Going from POST to PATCH keeps the body, but choosing GET clears it. PUT then shows the
    // field again without the old text, and that is what Save stores.
    choose(u"webhook_method"_s, u"GET"_s);
    EXPECT_FALSE(shown(u"webhook_body"_s));
    choose(u"webhook_method"_s, u"PUT"_s);
    EXPECT_TRUE(shown(u"webhook_body"_s));
    EXPECT_EQ(page->draft().current().body, QString());
    press(u"save_button"_s);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].method, WebhookMethod::put);
    EXPECT_EQ(saved[0].body, QString());
    EXPECT_TRUE(outcome->done);
}

TEST_F(WebhookPage, AnUnshownGetBodyIsSavedUnchangedAndCancelDropsTheDraft)
{
    WebhookConfig config = at(server, "/p");
    // A stored GET config may carry a body although its field is hidden. Opening the page must not
    // clear it; only choosing GET does that.
    config.body = u"kept {::COLUMN:nm}"_s;
    open(config);
    choose(u"webhook_value_type"_s, u"jsonPath"_s);
    press(u"cancel_button"_s);
    EXPECT_TRUE(saved.empty());
    // Opens the same config again after the cancelled change of value type, so an equal result
    // shows that nothing of the dropped draft was kept.
    open(config);
    press(u"save_button"_s);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], config);
}

TEST_F(WebhookPage, HeadersAreAddedReplacedEditedAndDeleted)
{
    WebhookConfig config = at(server, "/p");
    config.headers.set(u"X-A"_s, u"1"_s);
    open(config);
    // Looks the button up on every call, so it reads the list as it stands after each edit. The
    // accessible name holds "key: value".
    auto header = [this](int index) {
        auto *button = find<QPushButton>(page, u"webhook_header_%1"_s.arg(index));
        return button ? button->accessibleName() : QString();
    };
    EXPECT_EQ(header(0), u"X-A: 1"_s);

    press(u"webhook_add_header"_s);
    ASSERT_TRUE(find(top(), u"header_sheet"_s));
    // Adding a key that is already there replaces its value in place: the header stays at index 0
    // and the count stays 1.
    typeInSheet(u"header_key_input"_s, u"X-A"_s);
    typeInSheet(u"header_value_input"_s, u"2"_s);
    saveSheet();
    EXPECT_EQ(header(0), u"X-A: 2"_s) << "an existing key gets the new value";
    EXPECT_EQ(page->draft().config.headers.size(), 1);

    press(u"webhook_add_header"_s);
    typeInSheet(u"header_value_input"_s, u"v"_s);
    saveSheet();
    ASSERT_EQ(page->draft().config.headers.size(), 2);
    EXPECT_EQ(header(1), u": v"_s) << "an empty key is stored too";

    // Pressing an existing header edits it. The key is fixed then, so the sheet has no key field.
    press(u"webhook_header_0"_s);
    ASSERT_TRUE(find(top(), u"header_sheet"_s));
    EXPECT_FALSE(find(top(), u"header_key_input"_s)) << "Edit asks the value alone";
    typeInSheet(u"header_value_input"_s, u"3"_s);
    saveSheet();
    EXPECT_EQ(header(0), u"X-A: 3"_s);

    press(u"webhook_header_1"_s);
    test::tap(find<QPushButton>(top(), u"cancel_button"_s));
    settle();
    EXPECT_EQ(header(1), u": v"_s);

    // Deleting the first header moves the second to index 0, so nothing is left at index 1.
    press(u"webhook_delete_header_0"_s);
    ASSERT_EQ(page->draft().config.headers.size(), 1);
    EXPECT_EQ(header(0), u": v"_s);
    EXPECT_FALSE(find(page, u"webhook_header_1"_s));
}

TEST_F(WebhookPage, SlidersStepAndAStoredOddValueStaysUntilMoved)
{
    WebhookConfig config = at(server, "/p");
    config.timeout = 5100;
    // One step of the sleep slider is 100 milliseconds, as position 3 gives 300 below. 2500 would
    // need position 25, but the slider stands at 20, while the label keeps the stored number until
    // the slider is moved.
    config.sleep = 2500;
    open(config);
    EXPECT_EQ(text(u"webhook_timeout_text"_s), u"Timeout for request: 5100 milliseconds"_s);
    EXPECT_EQ(text(u"webhook_sleep_text"_s), u"Wait 2500 milliseconds between requests"_s);
    EXPECT_EQ(find<QSlider>(page, u"webhook_sleep"_s)->value(), 20);
    find<QSlider>(page, u"webhook_sleep"_s)->setValue(3);
    settle();
    EXPECT_EQ(page->draft().config.sleep, 300);
    EXPECT_EQ(text(u"webhook_sleep_text"_s), u"Wait 300 milliseconds between requests"_s);
    // The timeout slider has a scale of its own: position 49 means 10000 milliseconds, not 4900.
    find<QSlider>(page, u"webhook_timeout"_s)->setValue(49);
    settle();
    EXPECT_EQ(page->draft().config.timeout, 10000);
    EXPECT_EQ(page->draft().config.jsonPath, QString());
}

TEST_F(WebhookPage, TheJsonPathFieldShowsOnlyForJsonPathAndKeepsItsText)
{
    open(at(server, "/p"));
    choose(u"webhook_value_type"_s, u"jsonPath"_s);
    ASSERT_TRUE(shown(u"webhook_json_path"_s));
    QLineEdit *path = find<OutlinedTextField>(page, u"webhook_json_path"_s)->lineEdit();
    path->setFocus();
    test::typeText(path, u"$.a"_s);
    // Another value type hides the path field, but the draft keeps its text for a later switch
    // back.
    choose(u"webhook_value_type"_s, u"statusCode"_s);
    EXPECT_FALSE(shown(u"webhook_json_path"_s));
    EXPECT_EQ(page->draft().config.jsonPath, u"$.a"_s);
}

TEST_F(WebhookPage, TheTestSendsWhatARunWouldWithTheDefaultsOfItsColumns)
{
    // Sends the parts of the request back joined by "|", so one comparison covers the method,
    // headers and body. The 201 shows that the displayed status comes from the reply.
    server.setHandler("/echo", [](const Request &request) {
        return Reply { 201, {},
            request.method + "|" + request.header("X-Plain") + "|" + request.header("X-Formula")
                + "|" + request.header("Content-Type") + "|" + request.body };
    });
    WebhookConfig config = at(server, "/echo", WebhookMethod::post);
    config.headers.set(u"X-Plain"_s, u"as typed"_s);
    // A header value that starts with "=" is evaluated as a formula, so "f" + "g" is sent as "fg",
    // while X-Plain goes out as typed.
    config.headers.set(u"X-Formula"_s, u"=\"f\" + \"g\""_s);
    // Holds a date column, a text column and a variable. They are sent as the date's text,
    // "foobar" and "1.0", in that order.
    config.body = u"{::COLUMN:bd}|{::COLUMN:nm}|{::VAR:a1}"_s;
    open(config);
    showTab(1);
    pressTest();
    ASSERT_TRUE(testDone());
    EXPECT_EQ(tester()->error(), QString());
    EXPECT_EQ(text(u"webhook_status"_s), u"Status Code: 201"_s);
    ASSERT_EQ(server.requests().size(), 1u);
    // The date default is chosen by the tester, so it is read back from the draft and turned into
    // text with Cast instead of being written into the expectation.
    const Value birthday = page->draft().testValues->value(u"bd"_s);
    ASSERT_TRUE(birthday.isDateTime()) << "the tester's own date default";
    const QString when = *Cast(birthday).toStr().value;
    // The shown Body's chips put in "1.0" for the number first; the date has no chip default.
    const QString expected
        = u"POST|as typed|fg|application/json; charset=UTF-8|"_s + when + u"|foobar|1.0"_s;
    // No Content-Type is set in the config, so the JSON type in the expected text is one the
    // request gets by itself.
    EXPECT_EQ(card().toStdString(), expected.toStdString());
}

TEST_F(WebhookPage, JsonPathResultsAndStrippedCardsReadTheRawReply)
{
    // The path "$.a[*]" selects 1 and 2 here, and the results are joined with a comma into "1,2".
    server.setReply("/json", { 200, {}, "{\"a\":[1,2]}" });
    server.setReply("/html", { 200, {}, "<p>Hi</p><script>{\"a\":[3]}</script>" });
    WebhookConfig config = at(server, "/json");
    config.valueType = WebhookValueType::jsonPath;
    config.jsonPath = u"$.a[*]"_s;
    open(config);
    showTab(1);
    EXPECT_EQ(text(u"webhook_json_path_result"_s), u"JSONPath result: "_s);
    pressTest();
    ASSERT_TRUE(testDone());
    EXPECT_EQ(text(u"webhook_json_path_result"_s), u"JSONPath result: 1,2"_s);

    config = at(server, "/html");
    // Stripping affects the card alone: tags and script are removed, leaving "Hi". The JSON path
    // still reads the whole HTML reply, so the 3 inside the script is not found.
    config.strip = true;
    config.valueType = WebhookValueType::jsonPath;
    config.jsonPath = u"$.a[*]"_s;
    open(config);
    showTab(1);
    pressTest();
    ASSERT_TRUE(testDone());
    EXPECT_EQ(card(), u"Hi"_s);
    EXPECT_EQ(text(u"webhook_json_path_result"_s), u"JSONPath result: "_s)
        << "the raw reply is not JSON";
}

// One way for a request to fail. The name becomes part of the test's name, setUp changes the draft
// and the server just before the second press, and shows is looked for in the error without regard
// to case.
struct WebhookFailureCase {
    const char *name;
    std::function<void(WebhookConfig &, LoopbackHttpServer &)> setUp;
    const char *shows;
};

void PrintTo(const WebhookFailureCase &c, std::ostream *out)
{
    *out << c.name;
}

// A fixture of its own, so the parameterised test has the page helpers without turning the plain
// tests into parameterised ones.
class WebhookFailures : public WebhookPage,
                        public testing::WithParamInterface<WebhookFailureCase> {};

TEST_P(WebhookFailures, AreShownAndClearTheOldReply)
{
    // A good reply comes first; without it, the check for a cleared status would also pass on a
    // page that had never shown one.
    server.setReply("/ok", { 200, {}, "old answer" });
    open(at(server, "/ok"));
    showTab(1);
    pressTest();
    ASSERT_TRUE(testDone());
    ASSERT_EQ(card(), u"old answer"_s);

    // A reference into the open page's draft: the case changes it directly, without the widgets,
    // and the next press sends the changed config.
    WebhookConfig &config = page->draft().config;
    GetParam().setUp(config, server);
    pressTest();
    ASSERT_TRUE(testDone());
    EXPECT_FALSE(tester()->error().isEmpty());
    // The error text takes the place of the reply in the card.
    EXPECT_EQ(card(), tester()->error());
    EXPECT_TRUE(card().contains(QString::fromLatin1(GetParam().shows), Qt::CaseInsensitive))
        << card().toStdString();
    EXPECT_EQ(text(u"webhook_status"_s), u"Status Code: "_s) << "the old reply is cleared";
    EXPECT_FALSE(tester()->loading());
}

INSTANTIATE_TEST_SUITE_P(WebhookPage, WebhookFailures,
    testing::Values(
        WebhookFailureCase { "timeOut",
            [](WebhookConfig &c, LoopbackHttpServer &s) {
                // The reply is held back for 3000 milliseconds and the timeout is 200, so the
                // request gives up long before the answer.
                s.setReply("/late", { 200, {}, "late", std::chrono::milliseconds(3000) });
                c.url = s.address(u"/late"_s);
                c.timeout = 200;
            },
            "time" },
        WebhookFailureCase { "fileAddress",
            [](WebhookConfig &c, LoopbackHttpServer &) { c.url = u"file:///etc/hosts"_s; },
            "http" },
        WebhookFailureCase {
            "badFormula", [](WebhookConfig &c, LoopbackHttpServer &) { c.url = u"=(1"_s; }, "" },
        WebhookFailureCase { "refusedConnection",
            [](WebhookConfig &c, LoopbackHttpServer &) {
                // This server lives only until the lambda returns. Its address was valid, but
                // nothing listens there by the time the request is sent.
                const auto closed = std::make_unique<LoopbackHttpServer>();
                c.url = closed->address(u"/gone"_s);
            },
            "" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WebhookPage, OnlyTheNewestPressIsShown)
{
    server.setReply("/slow", { 200, {}, "slow", std::chrono::milliseconds(800) });
    server.setReply("/fast", { 200, {}, "fast" });
    open(at(server, "/slow"));
    showTab(1);
    pressTest();
    // The first request is still waiting out its 800 milliseconds. Changing the draft sends the
    // second press to the fast address.
    page->draft().config.url = server.address(u"/fast"_s);
    pressTest();
    ASSERT_TRUE(testDone());
    EXPECT_EQ(card(), u"fast"_s);
    // Long enough for the slow reply to arrive and be dropped.
    waitUntil([] { return false; }, 1200);
    EXPECT_EQ(card(), u"fast"_s);
    // Both requests reached the server, so the slow reply was ignored by the page and not merely
    // left unsent.
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(WebhookPage, LeavingTheTestTabForgetsTheReply)
{
    server.setReply("/ok", { 200, {}, "answer" });
    open(at(server, "/ok"));
    showTab(1);
    pressTest();
    ASSERT_TRUE(testDone());
    EXPECT_EQ(card(), u"answer"_s);
    // Going to the settings and back is enough to clear the card and status; no setting has to
    // change.
    showTab(0);
    showTab(1);
    EXPECT_EQ(card(), QString());
    EXPECT_EQ(text(u"webhook_status"_s), u"Status Code: "_s);
}

TEST_F(WebhookPage, ClosingThePageMidRequestDropsTheLateReply)
{
    server.setReply("/slow", { 200, {}, "slow", std::chrono::milliseconds(300) });
    open(at(server, "/slow"));
    showTab(1);
    pressTest();
    // Closes the page inside the 300 milliseconds that the reply is held back.
    press(u"cancel_button"_s);
    EXPECT_TRUE(outcome->done);
    // The page is deleted some time after it closes, so the test waits for the pointer to become
    // null.
    EXPECT_TRUE(waitUntil([this] { return !page; }));
    waitUntil([this] { return server.requests().size() == 1; });
    // 600 milliseconds outlast the 300 of the delayed reply, so an answer arriving after the page
    // is gone would fall within the test.
    waitUntil([] { return false; }, 600);
    EXPECT_TRUE(saved.empty());
}

} // namespace
} // namespace plenwick
