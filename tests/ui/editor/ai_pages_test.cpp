/*
 * Works the prompt and image editor pages through their widgets and checks the saved configs, the
 * requests sent and what the page shows. The AiPage fixture holds the shared state: a fake REST
 * service, a loopback image host, a service pack over both, and a pointer to the page last opened.
 * A test that runs a trial signs in and sets its replies, opens a page, moves to tab 1, presses
 * run and waits for the loader to end before it looks at the outcome. Two parameterized suites
 * reuse the fixture for variants of the service's reply and of the picture.
 */
#include "pipeline/services/api_client.h"
#include "pipeline/services/global_account_service.h"
#include "pipeline/services/global_ai_service.h"
#include "pipeline/services/http_analytics_service.h"
#include "pipeline/services/image_host.h"
#include "pipeline/services/local_pipeline_service.h"
#include "pipeline/services/memory_preference_store.h"
#include "pipeline/services/service_pack.h"
#include "support/fake_service.h"
#include "support/loopback_http_server.h"
#include "support/run_task.h"
#include "ui/editor/chips/chips_input_editing_controller.h"
#include "ui/editor/column_aware_text_field.h"
#include "ui/editor/editor_test_support.h"
#include "ui/editor/image_trial.h"
#include "ui/editor/imagen_input.h"
#include "ui/editor/prompt_frame.h"
#include "ui/editor/prompt_input.h"
#include "ui/editor/prompt_trial.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/clipboard.h"
#include "ui/kit/column_selector.h"
#include "ui/kit/navigator.h"
#include "ui/kit/overlay_loader.h"
#include "ui/kit/picture_view.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/segmented_button.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/tab_controller.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using nlohmann::ordered_json;
using test::find;
using test::settle;
using test::waitUntil;

// Keeps every copied text in order, so a test can check both what was copied and how many times.
class AiPagesRecordingClipboard : public Clipboard {
public:
    QStringList texts;
    void setText(const QString &text) override { texts << text; }
};

QByteArray pngBytes()
{
    // The picture must be a real encoded image, because a test checks that the page decoded it
    // into a picture that is not null.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray jsonBytes(const ordered_json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// An AI page over a bundle whose AI service is the loopback REST stand-in, signed in unless
// a test says otherwise, and a loopback image host.
class AiPage : public testing::Test {
protected:
    void SetUp() override
    {
        // The image host address, the clipboard and the picture timeout are set outside the
        // fixture and would outlive it. The old address is read before it is replaced, so that
        // TearDown can put it back and no later test asks a server that is gone.
        previousHost = imageHostBaseAddress();
        setImageHostBaseAddress(images.baseAddress());
        setClipboard(board);
        prefs = std::make_shared<MemoryPreferenceStore>();
        analytics = std::make_shared<HttpAnalyticsService>();
        runTask(analytics->init());
        apiClient = std::make_shared<ApiClient>(service.baseAddress());
        // Waits the client makes through this hook end at once, so they add no real time to a
        // test.
        apiClient->client().setWait(
            [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        pack = std::make_unique<ServicePack>(std::make_shared<LocalPipelineService>(prefs),
            std::make_shared<GlobalAiService>(*apiClient),
            std::make_shared<GlobalAccountService>(*apiClient), prefs, apiClient, nullptr, nullptr,
            analytics);
    }
    // Runs before the members are destroyed. The picture timeout is reset after every test, though
    // only ImagenPictureFailures changes it.
    void TearDown() override
    {
        setImageHostBaseAddress(previousHost);
        setClipboard({});
        ImageTrial::setPictureTimeout(0);
    }
    // Must come before a run that is meant to reach the service: without a token the page asks to
    // log in and sends nothing.
    void signIn() { runTask(pack->setToken(u"token"_s)); }
    // The context carries a raw pointer to the pack, so a page made from it must not outlive the
    // fixture's pack.
    StageContext ctx(bool wide) const
    {
        return StageContext(table.columns, wide, pack.get(), table.variables);
    }
    // Remembers only the latest page. The pointer is a QPointer and turns null when the page is
    // deleted, which is how the closing and cancel tests see that it is gone.
    template <typename Page> void push(Page *opened, bool wide)
    {
        page = opened;
        outcome = test::watch(pushWidget(navigator.get(), wide, opened));
        settle();
    }
    // The window size and the context's wide flag are chosen together, so the page gets the room
    // its layout expects. Saved configs are copied into savedPrompts, where the size tells how
    // often the page saved.
    void openPrompt(AutofillConfig config, bool wide = true)
    {
        navigator = test::makeNavigator(wide ? QSize(1200, 900) : QSize(420, 800));
        push(new PromptInput(
                 std::move(config),
                 [this](const AutofillConfig &done) { savedPrompts.push_back(done); }, ctx(wide)),
            wide);
    }
    void openImagen(ImagenConfig config, bool wide = true)
    {
        // A new navigator replaces the one before, so a test can open a second page without the
        // first lying under it.
        navigator = test::makeNavigator(wide ? QSize(1200, 900) : QSize(420, 800));
        push(new ImagenInput(
                 std::move(config),
                 [this](const ImagenConfig &done) { savedImages.push_back(done); }, ctx(wide)),
            wide);
    }
    QWidget *top() const { return navigator->topContent(); }
    // Tab 0 holds the prompt fields. Tab 1 holds the settings and the trial controls, so tests go
    // there before they press run.
    void showTab(int index)
    {
        page->findChild<AdaptiveScaffold *>()->tabController()->setIndex(index);
        settle();
    }
    // Searches the whole navigator, so it also finds buttons on an open sheet. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    void press(const QString &key)
    {
        auto *button = find<QAbstractButton>(navigator.get(), key);
        ASSERT_TRUE(button) << key.toStdString();
        button->click();
        settle();
    }
    QString label(const QString &key) const { return find<QLabel>(page, key)->text(); }
    bool loading() const { return page->findChild<OverlayLoader *>()->isLoading(); }
    void save()
    {
        test::tap(find<QPushButton>(navigator.get(), u"save_button"_s));
        settle();
    }
    // Appends through the field's controller, not through key events, and passes the end of the
    // text for both positions. With "Hi" in the field and " there" as text, the controller gets
    // "Hi there", 8 and 8.
    void typeInto(const QString &fieldKey, const QString &text)
    {
        auto *field = find<ColumnAwareTextField>(page, fieldKey);
        ASSERT_TRUE(field) << fieldKey.toStdString();
        auto *controller = field->controller();
        const QString whole = controller->text() + text;
        controller->setValue(whole, int(whole.size()), int(whole.size()));
        settle();
    }
    // Tells three states apart: an empty string when no dialog is open, the title when it is one
    // of the two known ones, and "?" for a dialog with neither, so a failed comparison shows which
    // it was.
    QString alertTitle() const
    {
        QWidget *dialog = find(navigator.get(), u"ai_test_error_dialog"_s);
        if (!dialog)
            return {};
        for (QLabel *text : dialog->findChildren<QLabel *>()) {
            if (text->text() == u"Please Log in"_s || text->text() == u"Not enough token"_s)
                return text->text();
        }
        return u"?"_s;
    }
    void closeAlert()
    {
        QWidget *dialog = find(navigator.get(), u"ai_test_error_dialog"_s);
        ASSERT_TRUE(dialog);
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == u"Close"_s) {
                // Returns right after the click, because closing the dialog may delete the buttons
                // still left in the list.
                button->click();
                settle();
                return;
            }
        }
        FAIL() << "no Close";
    }

    // Members are destroyed in reverse order, so the order here matters: the navigator goes before
    // the pack that its pages' context points to, and the client and the servers go after the
    // pack.
    test::EditorTable table;
    FakeService service;
    LoopbackHttpServer images;
    QString previousHost;
    std::shared_ptr<AiPagesRecordingClipboard> board
        = std::make_shared<AiPagesRecordingClipboard>();
    std::shared_ptr<PreferenceStore> prefs;
    std::shared_ptr<HttpAnalyticsService> analytics;
    std::shared_ptr<ApiClient> apiClient;
    std::unique_ptr<ServicePack> pack;
    std::unique_ptr<Navigator> navigator;
    std::shared_ptr<test::Outcome> outcome;
    QPointer<QWidget> page;
    std::vector<AutofillConfig> savedPrompts;
    std::vector<ImagenConfig> savedImages;
};

TEST_F(AiPage, AFreshPromptPageShowsItsDefaults)
{
    openPrompt(AutofillConfig {});
    EXPECT_TRUE(find(page, u"ai_input"_s)->isVisibleTo(page));
    EXPECT_FALSE(find<SwitchButton>(page, u"prompt_enable_context"_s)->isChecked());
    showTab(1);
    EXPECT_EQ(label(u"prompt_temperature_text"_s), u"Creativaty: 0.7"_s);
    EXPECT_EQ(label(u"prompt_max_tokens_text"_s), u"Max output tokens: 1000"_s);
    EXPECT_EQ(label(u"prompt_test_tokens"_s), u"Tokens(input + output): 0 "_s);
    auto *temperature = find<QSlider>(page, u"prompt_temperature"_s);
    // Moving the sliders to their ends must change the labels at once and the saved config later.
    // The temperature is compared exactly, so the top step has to give 1.0 itself.
    temperature->setValue(temperature->maximum());
    auto *tokens = find<QSlider>(page, u"prompt_max_tokens"_s);
    tokens->setValue(tokens->maximum());
    EXPECT_EQ(label(u"prompt_temperature_text"_s), u"Creativaty: 1.0"_s);
    EXPECT_EQ(label(u"prompt_max_tokens_text"_s), u"Max output tokens: 2000"_s);
    save();
    ASSERT_EQ(savedPrompts.size(), 1u);
    EXPECT_EQ(savedPrompts[0].temperature, 1.0);
    EXPECT_EQ(savedPrompts[0].maxOutputTokens, 2000);
}

TEST_F(AiPage, AStoredTemperatureOffTheStepsShowsAsStored)
{
    // A slider stands only on whole steps, so 0.33 rests at step 7 while the label keeps the
    // stored number. Saving must take the stored 0.33 and not read it back from the slider, or
    // opening and saving a page would change its config.
    AutofillConfig config;
    config.temperature = 0.33;
    config.maxOutputTokens = 1234;
    openPrompt(config);
    showTab(1);
    EXPECT_EQ(label(u"prompt_temperature_text"_s), u"Creativaty: 0.33"_s);
    EXPECT_EQ(find<QSlider>(page, u"prompt_temperature"_s)->value(), 7);
    EXPECT_EQ(label(u"prompt_max_tokens_text"_s), u"Max output tokens: 1234"_s);
    save();
    ASSERT_EQ(savedPrompts.size(), 1u);
    EXPECT_EQ(savedPrompts[0], config) << "nothing moved, nothing changed";
}

TEST_F(AiPage, ColumnContextSwitchesTheFieldsAndSavesTheStoredForm)
{
    // "Tell me" is typed into the plain field and must move to the first-prompt field when the
    // column context is switched on. With "Next" in the following field, saving folds both into
    // one string, "[FIRST]Tell me[END]Next". No key part is written, as the selector stands at
    // None.
    openPrompt(AutofillConfig {});
    typeInto(u"ai_input"_s, u"Tell me"_s);
    press(u"prompt_enable_context"_s);
    ASSERT_TRUE(find(page, u"ai_init_q"_s));
    // The plain field may be either gone or just hidden; both count as switched.
    EXPECT_FALSE(find(page, u"ai_input"_s) && find(page, u"ai_input"_s)->isVisibleTo(page));
    EXPECT_EQ(find<ColumnSelector>(page, u"prompt_context_key"_s)->shownText(), u"None"_s);
    // The following prompt's field is there only after its segment is chosen, so this has to come
    // before typing into it.
    find<SegmentedButton>(page, u"prompt_segment"_s)->setCurrentIndex(1);
    settle();
    typeInto(u"ai_following"_s, u"Next"_s);
    save();
    ASSERT_EQ(savedPrompts.size(), 1u);
    EXPECT_EQ(savedPrompts[0].prompt, u"[FIRST]Tell me[END]Next"_s);
}

TEST_F(AiPage, AVanishedKeyShowsNoneAndAnUnshownFollowingPromptIsKept)
{
    // The key names a column the selector can't show, and the following part has a second [END] of
    // its own. The segment is never switched, so no field for that part exists, and saving must
    // still give back the key and everything after the first [END] unchanged.
    const QString stored = u"[FIRST][KEY::gone]a {::COLUMN:nm}[END]b {::VAR:a1} [END] c"_s;
    openPrompt(AutofillConfig { .prompt = stored });
    EXPECT_EQ(find<ColumnSelector>(page, u"prompt_context_key"_s)->shownText(), u"None"_s);
    EXPECT_FALSE(find(page, u"ai_following"_s));
    save();
    ASSERT_EQ(savedPrompts.size(), 1u);
    EXPECT_EQ(savedPrompts[0].prompt, stored);
}

TEST_F(AiPage, SaveStaysOffWithItsReasonWhileTheFirstPromptHoldsEnd)
{
    openPrompt(AutofillConfig { .prompt = u"[FIRST]a[END]b"_s });
    auto *saveButton = find<QPushButton>(navigator.get(), u"save_button"_s);
    EXPECT_TRUE(saveButton->isEnabled());
    // [END] divides the first prompt from the following one. Typed here, it would make the stored
    // form "[FIRST]a[END][END]b", where the first prompt seems to stop at "a", so the page turns
    // Save off and names [END] in the reason.
    typeInto(u"ai_init_q"_s, u"[END]"_s);
    EXPECT_FALSE(saveButton->isEnabled());
    EXPECT_TRUE(find<QLabel>(page, u"prompt_save_reason"_s)->isVisibleTo(page));
    EXPECT_TRUE(label(u"prompt_save_reason"_s).contains(u"[END]"_s));
    // Tapping the disabled button must have no effect either.
    save();
    EXPECT_TRUE(savedPrompts.empty());
}

TEST_F(AiPage, TheHelpSheetShowsTheMarkdownAndOnlyCloses)
{
    openPrompt(AutofillConfig {});
    const int depth = navigator->depth();
    press(u"prompt_context_help"_s);
    ASSERT_EQ(navigator->depth(), depth + 1);
    auto *help = find<QTextBrowser>(top(), u"prompt_context_help_text"_s);
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->toPlainText().contains(u"Context Key:"_s));
    EXPECT_TRUE(help->toPlainText().contains(u"328,250"_s));
    // The sheet's button has the same key as the page's own Save, so it is looked up under top()
    // and not in the whole navigator. The empty savedPrompts at the end shows that Done closed the
    // sheet without saving the page.
    EXPECT_EQ(find<QPushButton>(top(), u"save_button"_s)->text(), u"Done"_s);
    test::tap(find<QPushButton>(top(), u"save_button"_s));
    settle();
    EXPECT_EQ(navigator->depth(), depth);
    EXPECT_TRUE(savedPrompts.empty());
}

TEST_F(AiPage, TheFullHeightSheetCountsOnlyOnClose)
{
    openPrompt(AutofillConfig { .prompt = u"Hi"_s }, /*wide=*/false);
    // Held by QPointer because the frame belongs to the page below and must survive the sheet; the
    // checks after closing would otherwise read a deleted widget.
    QPointer<PromptFrame> frame = page->findChild<PromptFrame *>();
    ASSERT_TRUE(frame);
    // The dismissed pass comes first and must leave "Hi", so the second pass starts from "Hi"
    // again and ends at "Hi there". If a dismissed edit leaked into the page, the second pass
    // would give "Hi there there".
    for (const bool close : { false, true }) {
        SCOPED_TRACE(close ? "Close" : "dismissed");
        const int depth = navigator->depth();
        press(u"prompt_full_size"_s);
        ASSERT_EQ(navigator->depth(), depth + 1);
        auto *copy = find<ColumnAwareTextField>(top(), u"ai_input"_s);
        ASSERT_TRUE(copy);
        const QString typed = copy->controller()->text() + u" there"_s;
        copy->controller()->setValue(typed, int(typed.size()), int(typed.size()));
        settle();
        if (close)
            test::tap(find<QPushButton>(top(), u"save_button"_s));
        else
            closeRoute(copy);
        settle();
        ASSERT_EQ(navigator->depth(), depth);
        ASSERT_TRUE(page);
        ASSERT_TRUE(frame);
        ASSERT_TRUE(frame->field()->controller());
        EXPECT_EQ(frame->field()->controller()->text(), close ? u"Hi there"_s : u"Hi"_s);
        // The encoder's text is checked besides the visible field, since the two could differ and
        // it is part of the page's state.
        EXPECT_EQ(static_cast<PromptInput *>(page.data())->state().encoder->text,
            close ? u"Hi there"_s : u"Hi"_s);
    }
}

TEST_F(AiPage, SignedOutRunAsksToLogInAndSendsNothing)
{
    // No signIn() here. The press alone must bring up the alert, and the request count shows the
    // check came before anything was sent.
    openPrompt(AutofillConfig {});
    showTab(1);
    press(u"prompt_test_run"_s);
    EXPECT_EQ(alertTitle(), u"Please Log in"_s);
    closeAlert();
    EXPECT_EQ(service.requests(u"POST"_s, u"/v1/autofill"_s).size(), 0u);
}

// One reply of the service and what the page must show for it: the exact card text and token
// label. The flags say which dialog to expect, the alert about tokens after the run or the
// client's own error dialog during it.
struct AutofillReplyCase {
    const char *name;
    FakeService::Reply reply;
    QString card;
    QString tokens;
    bool notEnough = false;
    bool errorDialog = false;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const AutofillReplyCase &c, std::ostream *os)
{
    *os << c.name;
}

// AiPage is already a testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class PromptTestReplies : public AiPage, public testing::WithParamInterface<AutofillReplyCase> {};

TEST_P(PromptTestReplies, ShowTheAnswerOrWhyNot)
{
    const AutofillReplyCase &c = GetParam();
    signIn();
    service.setReply(u"POST"_s, u"/v1/autofill"_s, c.reply);
    AutofillConfig config;
    // One placeholder of each sort: nm gets the test value "Ann" below, bd has none and becomes
    // UNKNOWN, and the variable a1 is filled with 1.0. The text sent is "Hi Ann born UNKNOWN at
    // 1.0".
    config.prompt = u"Hi {::COLUMN:nm} born {::COLUMN:bd} at {::VAR:a1}"_s;
    config.temperature = 0.25;
    config.maxOutputTokens = 300;
    openPrompt(config);
    // The page is kept as a plain QWidget, so the cast holds only after openPrompt. The test value
    // has to be in place before run is pressed, since the request is built from it.
    auto *prompt = static_cast<PromptInput *>(page.data());
    (*prompt->state().encoder->testValues)[u"nm"_s] = Value(u"Ann"_s);
    showTab(1);
    press(u"prompt_test_run"_s);
    if (c.errorDialog) {
        // The REST client shows its own dialog before the test goes on.
        ASSERT_TRUE(waitUntil([&] { return find(navigator.get(), u"error_dialog"_s); }));
        // The loader is still up while the dialog is open, so the dialog must be closed with Done
        // before the wait for the loader below.
        EXPECT_TRUE(loading());
        for (QPushButton *button :
            find(navigator.get(), u"error_dialog"_s)->findChildren<QPushButton *>()) {
            if (button->text() == u"Done"_s)
                button->click();
        }
    }
    ASSERT_TRUE(waitUntil([&] { return !loading(); }));
    settle();
    // Exactly one POST in every case, so the reply with status 500 must not lead to a second try.
    ASSERT_EQ(service.requests(u"POST"_s, u"/v1/autofill"_s).size(), 1u);
    const auto sent = service.requests(u"POST"_s, u"/v1/autofill"_s)[0].json();
    EXPECT_EQ(sent["inputs"][0]["text"], "Hi Ann born UNKNOWN at 1.0");
    EXPECT_EQ(sent["inputs"][0]["context"], ordered_json::array());
    EXPECT_EQ(sent["temperature"], 0.25);
    EXPECT_EQ(sent["maxOutputTokens"], 300);
    if (c.notEnough) {
        EXPECT_EQ(alertTitle(), u"Not enough token"_s);
        closeAlert();
    }
    EXPECT_EQ(find<QPlainTextEdit>(page, u"prompt_test_card"_s)->toPlainText(), c.card);
    EXPECT_EQ(label(u"prompt_test_tokens"_s), c.tokens);
}

// In emptyResults the card stays empty but the 7 tokens are still shown. The notEnoughToken reply
// carries a result "x" that must not reach the card. In serverError the body "boom" is not JSON,
// and the card shows #ERROR with 0 tokens.
INSTANTIATE_TEST_SUITE_P(AiPage, PromptTestReplies,
    testing::Values(AutofillReplyCase { "answer",
                        { 200,
                            jsonBytes({ { "results", { "Hello Ann" } }, { "tokens", 42 },
                                { "notEnoughToken", false } }) },
                        u"Hello Ann"_s, u"Tokens(input + output): 42 "_s },
        AutofillReplyCase { "emptyResults",
            { 200,
                jsonBytes({ { "results", ordered_json::array() }, { "tokens", 7 },
                    { "notEnoughToken", false } }) },
            u""_s, u"Tokens(input + output): 7 "_s },
        AutofillReplyCase { "notEnoughToken",
            { 200,
                jsonBytes(
                    { { "results", { "x" } }, { "tokens", 0 }, { "notEnoughToken", true } }) },
            u""_s, u"Tokens(input + output): 0 "_s, true },
        AutofillReplyCase { "serverError", { 500, "boom" }, u"#ERROR"_s,
            u"Tokens(input + output): 0 "_s, false, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AiPage, AStoppedServiceIsShownAndTheLoaderEnds)
{
    signIn();
    openPrompt(AutofillConfig { .prompt = u"Hi"_s });
    // Stopped after signing in and opening the page, so the run gets past the log-in check and
    // fails at the connection.
    service.stop();
    showTab(1);
    press(u"prompt_test_run"_s);
    // Waits for both signs, because an idle loader alone would not show that the run had failed.
    ASSERT_TRUE(
        waitUntil([&] { return !loading() && page->findChild<PromptTrial *>()->hasError(); }));
    EXPECT_FALSE(find<QPlainTextEdit>(page, u"prompt_test_card"_s)->toPlainText().isEmpty());
}

TEST_F(AiPage, ClosingThePageWhileATestRunsDropsTheLateReply)
{
    signIn();
    service.setReply(u"POST"_s, u"/v1/autofill"_s,
        { 200,
            jsonBytes({ { "results", { "late" } }, { "tokens", 1 }, { "notEnoughToken", false } }),
            std::chrono::milliseconds(300) });
    openPrompt(AutofillConfig { .prompt = u"Hi"_s });
    showTab(1);
    press(u"prompt_test_run"_s);
    // Closing only once the service has the request makes sure the run is under way, with its
    // reply held back for 300 ms.
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 1; }));
    closeRoute(page);
    settle();
    EXPECT_FALSE(page);
    // Past the reply's delay: the late reply comes and finds no page.
    waitUntil([] { return false; }, 600);
    settle();
    EXPECT_TRUE(savedPrompts.empty());
}

TEST_F(AiPage, ClosingTheImagePageWhileATestRunsDropsTheLateReply)
{
    signIn();
    // The picture is really there on the image host, so if the late reply were still acted on, the
    // fetch would appear in the host's request list.
    images.setReply("/u/pic.png", { 200, { { "Content-Type", "image/png" } }, pngBytes() });
    const std::string address = images.address(u"/u/pic.png"_s).toStdString();
    service.setReply(u"POST"_s, u"/v1/imagen"_s,
        { 200, jsonBytes({ { "url", address }, { "tokens", 6000 }, { "notEnoughToken", false } }),
            std::chrono::milliseconds(300) });
    openImagen(ImagenConfig { .prompt = u"x"_s });
    showTab(1);
    press(u"imagen_test_run"_s);
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 1; }));
    closeRoute(page);
    settle();
    EXPECT_FALSE(page);
    // The condition is never true, so this just keeps events running for 600 ms, twice the reply's
    // delay.
    waitUntil([] { return false; }, 600);
    settle();
    EXPECT_TRUE(images.requests().empty()) << "no picture is fetched for a closed page";
}

TEST_F(AiPage, ANewImagePageShowsSizeAndCost)
{
    openImagen(ImagenConfig {});
    showTab(1);
    EXPECT_EQ(find<QPushButton>(page, u"imagen_size"_s)->text(), u"1024 x 1024"_s);
    // A screen reader hears the button by its label, and the size it shows as its description.
    EXPECT_EQ(find<QPushButton>(page, u"imagen_size"_s)->accessibleName(), u"Image Size"_s);
    EXPECT_EQ(find<QPushButton>(page, u"imagen_size"_s)->accessibleDescription(), u"1024 x 1024"_s);
    EXPECT_EQ(label(u"imagen_token_cost"_s), u"Token cost: 6000"_s);
    // Pro doubles the cost shown, from 6000 to 12000.
    press(u"pro"_s);
    EXPECT_EQ(label(u"imagen_token_cost"_s), u"Token cost: 12000"_s);
    EXPECT_FALSE(find<QPushButton>(page, u"imagen_copy_url"_s)->isEnabled());
    const int depth = navigator->depth();
    press(u"imagen_size"_s);
    ASSERT_EQ(navigator->depth(), depth + 1);
    // Entries are counted by their name prefix, as the sheet may have other buttons. It offers a
    // single size, s1 at 1024 x 1024, and choosing it closes the sheet without a press on Save.
    QList<QPushButton *> entries;
    for (QPushButton *button : top()->findChildren<QPushButton *>()) {
        if (button->objectName().startsWith(u"image_size_"_s))
            entries << button;
    }
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->text(), u"1024 x 1024"_s);
    entries[0]->click();
    settle();
    EXPECT_EQ(navigator->depth(), depth);
    save();
    ASSERT_EQ(savedImages.size(), 1u);
    EXPECT_TRUE(savedImages[0].pro);
    EXPECT_EQ(savedImages[0].size, ImageSize::s1);
}

TEST_F(AiPage, AStoredS3IsShownAndSentUnchanged)
{
    signIn();
    // With "#ERROR" as the address the loader ends although the image host has no reply set, so
    // only the request matters here.
    service.setReply(u"POST"_s, u"/v1/imagen"_s,
        { 200, jsonBytes({ { "url", "#ERROR" }, { "tokens", 0 }, { "notEnoughToken", false } }) });
    ImagenConfig config;
    // The size sheet doesn't offer s3, yet a stored s3 must keep its own label and go out as "s3",
    // not fall back to the size a new page starts with.
    config.size = ImageSize::s3;
    config.seed = 5;
    openImagen(config);
    showTab(1);
    EXPECT_EQ(find<QPushButton>(page, u"imagen_size"_s)->text(), u"1280 x 768"_s);
    EXPECT_EQ(find<QPushButton>(page, u"imagen_size"_s)->accessibleDescription(), u"1280 x 768"_s);
    press(u"imagen_test_run"_s);
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 1 && !loading(); }));
    const auto sent = service.requests(u"POST"_s, u"/v1/imagen"_s)[0].json();
    EXPECT_EQ(sent["size"], "s3");
    EXPECT_EQ(sent["seed"], 5);
    EXPECT_EQ(sent["input"]["negative"], "") << "no negative prompt sends \"\"";
}

TEST_F(AiPage, NegativePromptOnOffAndNarrow)
{
    openImagen(ImagenConfig {});
    EXPECT_FALSE(find(page, u"style_input"_s));
    press(u"negative_prompt"_s);
    ASSERT_TRUE(find(page, u"style_input"_s));
    // Nothing was typed, but the switch is on, so the saved value must be an engaged optional and
    // not nullopt; that is what tells on from off in the config.
    save();
    ASSERT_EQ(savedImages.size(), 1u);
    EXPECT_EQ(savedImages[0].negativePrompt, std::optional<QString>(u""_s));

    ImagenConfig stored;
    stored.prompt = u"a {::COLUMN:nm}"_s;
    stored.negativePrompt = u"no {::COLUMN:DLQjOK}"_s;
    // The narrow page shows no negative prompt controls here, so the stored negative text can't
    // come from a field. Saving must still carry it over unchanged.
    openImagen(stored, /*wide=*/false);
    EXPECT_TRUE(find(page, u"ai_input"_s));
    EXPECT_FALSE(find(page, u"negative_prompt"_s));
    EXPECT_FALSE(find(page, u"style_input"_s));
    save();
    ASSERT_EQ(savedImages.size(), 2u);
    EXPECT_EQ(savedImages[1], stored);
}

TEST_F(AiPage, APictureFromTheHostShowsEndsTheLoaderAndCopies)
{
    signIn();
    images.setReply("/u/pic.png", { 200, { { "Content-Type", "image/png" } }, pngBytes() });
    const QString address = images.address(u"/u/pic.png"_s);
    service.setReply(u"POST"_s, u"/v1/imagen"_s,
        { 200,
            jsonBytes({ { "url", address.toStdString() }, { "tokens", 6000 },
                { "notEnoughToken", false } }) });
    ImagenConfig config;
    config.prompt = u"{::COLUMN:nm}"_s;
    config.negativePrompt = u"{::COLUMN:DLQjOK}"_s;
    openImagen(config);
    // Each prompt is a single placeholder, so the request shows how its value is written: the text
    // "A" goes out as it is, and the number 2.0 as "2".
    auto *imagen = static_cast<ImagenInput *>(page.data());
    (*imagen->state().testValues)[u"nm"_s] = Value(u"A"_s);
    (*imagen->state().testValues)[u"DLQjOK"_s] = Value(2.0);
    showTab(1);
    press(u"imagen_test_run"_s);
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 1 && !loading(); }));
    const auto sent = service.requests(u"POST"_s, u"/v1/imagen"_s)[0].json();
    EXPECT_EQ(sent["input"]["positive"], "A");
    EXPECT_EQ(sent["input"]["negative"], "2");
    auto *picture = find<PictureView>(page, u"imagen_test_picture"_s);
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->picture().isNull());
    auto *copy = find<QPushButton>(page, u"imagen_copy_url"_s);
    ASSERT_TRUE(copy->isEnabled());
    copy->click();
    settle();
    EXPECT_EQ(board->texts, QStringList { address });
    EXPECT_EQ(copy->text(), u"URL Copied"_s);
    press(u"imagen_test_run"_s);
    // Starting a new run puts the button's first text back, checked here before waiting for the
    // second reply.
    EXPECT_EQ(copy->text(), u"Copy Image URL"_s);
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 2 && !loading(); }))
        << "the same address again loads again and ends the loader";
    // The view is looked up again, because the second run may have replaced the one found earlier.
    ASSERT_TRUE(find<PictureView>(page, u"imagen_test_picture"_s));
    EXPECT_FALSE(find<PictureView>(page, u"imagen_test_picture"_s)->picture().isNull());
}

struct AiPagesPictureCase {
    const char *name;
    QString path; // on the image host, or a whole address when it has a scheme
    // Set for /u/pic.png only, so it matters just to a case with that path; notFound asks for a
    // path that has no reply.
    LoopbackHttpServer::Reply reply;
    bool expectFailure; // the card says the picture could not be loaded
};

void PrintTo(const AiPagesPictureCase &c, std::ostream *os)
{
    *os << c.name;
}

// Covers runs where the service answers well but no picture can be shown: the loader must still
// end and the copy button must stay off.
class ImagenPictureFailures : public AiPage,
                              public testing::WithParamInterface<AiPagesPictureCase> {};

TEST_P(ImagenPictureFailures, EndTheLoaderAndShowNoPicture)
{
    const AiPagesPictureCase &c = GetParam();
    signIn();
    // Shorter than the 3000 ms the stalling case holds its reply, so that case ends by the timeout
    // and not by the picture arriving.
    ImageTrial::setPictureTimeout(400);
    images.setReply("/u/pic.png", c.reply);
    const QString address = c.path.contains(u"://"_s) ? c.path : images.address(c.path);
    service.setReply(u"POST"_s, u"/v1/imagen"_s,
        { 200,
            jsonBytes({ { "url", address.toStdString() }, { "tokens", 6000 },
                { "notEnoughToken", false } }) });
    openImagen(ImagenConfig { .prompt = u"x"_s });
    showTab(1);
    press(u"imagen_test_run"_s);
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 1 && !loading(); }));
    settle();
    auto *message = find<QLabel>(page, u"imagen_test_message"_s);
    EXPECT_EQ(message->isVisibleTo(page), c.expectFailure);
    if (c.expectFailure) {
        EXPECT_TRUE(message->text().startsWith(u"The picture could not be loaded"_s));
    }
    EXPECT_FALSE(find<QPushButton>(page, u"imagen_copy_url"_s)->isEnabled());
}

// The first two cases are failed loads and show the message. The last two must end with neither a
// picture nor a message.
INSTANTIATE_TEST_SUITE_P(AiPage, ImagenPictureFailures,
    testing::Values(AiPagesPictureCase { "notFound", u"/u/missing.png"_s, {}, true },
        AiPagesPictureCase { "stalling", u"/u/pic.png"_s,
            { 200, {}, pngBytes(), std::chrono::milliseconds(3000) }, true },
        AiPagesPictureCase {
            "lookalikeHost", u"https://images.example.com.other.test/u/pic.png"_s, {}, false },
        AiPagesPictureCase { "errorReply", u"#ERROR"_s, {}, false }),
    [](const auto &info) { return std::string(info.param.name); });

// The prompt page is left with an unsaved edit and the image page untouched; in both cases Cancel
// must delete the page without calling its save callback.
TEST_F(AiPage, CancelOfEitherPageLeavesNothingSaved)
{
    openPrompt(AutofillConfig { .prompt = u"Hi"_s });
    typeInto(u"ai_input"_s, u" there"_s);
    test::tap(find<QPushButton>(navigator.get(), u"cancel_button"_s));
    settle();
    EXPECT_FALSE(page);
    openImagen(ImagenConfig { .prompt = u"Hi"_s });
    test::tap(find<QPushButton>(navigator.get(), u"cancel_button"_s));
    settle();
    EXPECT_FALSE(page);
    EXPECT_TRUE(savedPrompts.empty());
    EXPECT_TRUE(savedImages.empty());
}

} // namespace
} // namespace plenwick
