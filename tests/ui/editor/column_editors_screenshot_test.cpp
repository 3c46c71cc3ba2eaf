/*
 * Takes screenshots of the column editors and the webhook page in wide and narrow layouts, each in
 * light and dark. One test body runs per parameter set and walks through the screens in order: it
 * builds a config, opens its page, and lets shoot() save the picture and, by default, return to
 * the first page. Screens that build on the previous one keep that page open by passing false.
 */
#include "pipeline/stages/add_column_config.h"
#include "pipeline/stages/update_column_config.h"
#include "support/loopback_http_server.h"
#include "ui/editor/editor_test_support.h"
#include "ui/editor/stage_config_widget.h"
#include "ui/editor/webhook.h"
#include "ui/editor/webhook_tester.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/navigator.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/tab_controller.h"
#include "ui/kit/theme.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

struct ColumnEditorsShotCase {
    const char *name;
    bool wide;
    Brightness brightness;
};

// GoogleTest finds this overload by argument lookup, so it has to stay in the struct's namespace;
// failures then print the case name instead of raw bytes.
void PrintTo(const ColumnEditorsShotCase &c, std::ostream *os)
{
    *os << c.name;
}

class ColumnEditorShots : public testing::TestWithParam<ColumnEditorsShotCase> {
protected:
    void SetUp() override
    {
        // The theme is set before any widget exists, so the pages are built in the case's colours.
        applyTheme(plenwickColorScheme(GetParam().brightness));
        navigator = test::makeNavigator(GetParam().wide ? QSize(1000, 800) : QSize(420, 800));
    }
    void TearDown() override
    {
        navigator.reset();
        settle();
        // The theme outlives this fixture, so it goes back to light for tests that run later in
        // the same process.
        applyTheme(plenwickColorScheme(Brightness::light));
    }
    QString name(const QString &screen) const
    {
        // The case name as prefix keeps the files of the four runs apart, as in
        // column_editors_wide_dark_webhook_test.
        return QString::fromLatin1(GetParam().name) + u'_' + screen;
    }
    void shoot(const QString &screen, bool back = true)
    {
        settle();
        const QString path = test::saveScreenshot(navigator.get(), name(screen));
        // A size check only: a missing file reports size 0 and fails, but the picture's content is
        // not compared.
        EXPECT_GT(QFileInfo(path).size(), 1000) << screen.toStdString();
        if (back) {
            navigator->popUntilFirst();
            settle();
        }
    }
    void openStage(std::shared_ptr<StageConfig> config, StageType type)
    {
        stage.type = type;
        stage.name = u"Greeting"_s;
        stage.config = std::move(config);
        StageContext ctx(table.columns, GetParam().wide, nullptr, table.variables);
        // The page gets the address of the fixture's stage, which the next call overwrites, so the
        // previous page should be closed first. The save callback does nothing.
        openStageSettings(navigator.get(), &stage, ctx, StageSettingsMode::edit,
            [](QWidget *, PipelineStage) -> QCoro::Task<void> { co_return; });
        settle();
    }
    void press(const QString &key)
    {
        auto *button = navigator->topContent()->findChild<QAbstractButton *>(key);
        // A failed assertion here leaves only press(); the test body carries on.
        ASSERT_TRUE(button) << key.toStdString();
        button->click();
        settle();
    }

    test::EditorTable table;
    PipelineStage stage;
    std::unique_ptr<Navigator> navigator;
};

TEST_P(ColumnEditorShots, AddAndUpdateEditorsWebHookPageAndSheets)
{
    TableColumn formula(u"Label"_s, ColumnType::text, u"lb"_s);
    formula.changeInputType(InputType::formula);
    formula.value = uR"(=UPPER(COLUMN("nm")))"_s;
    openStage(std::make_shared<AddColumnConfig>(formula), StageType::addColumn);
    shoot(u"add_column_formula"_s);

    TableColumn ai(u"Greeting"_s, ColumnType::text, u"gr"_s);
    // Has to come before the prompt is set, since the next line already dereferences autofill.
    ai.changeInputType(InputType::ai);
    ai.autofill->prompt = u"Write a short greeting for {::COLUMN:nm}."_s;
    openStage(std::make_shared<AddColumnConfig>(ai), StageType::addColumn);
    shoot(u"add_column_ai"_s, false);
    press(u"context_details"_s);
    shoot(u"context_details"_s);

    FilterCondition filter(true);
    FilterCondition leaf(false);
    leaf.columnId = u"DLQjOK"_s;
    leaf.operator_ = Operator::numGt;
    leaf.value = u"70"_s;
    filter.conditions.push_back(leaf);
    TableColumn target(QString(), ColumnType::date, u"bd"_s);
    target.changeInputType(InputType::date);
    openStage(std::make_shared<UpdateColumnConfig>(ColumnUpdater(target, filter)),
        StageType::updateColumn);
    shoot(u"update_column"_s);

    // Answers on the local machine with a fixed reply, so the shot needs no outside network. The
    // path $.scores[*] set below selects 70 and 81 from it.
    LoopbackHttpServer server;
    server.setReply("/hello", { 200, {}, "{\"greeting\":\"Hello, Ada\",\"scores\":[70,81]}" });
    WebhookConfig hook;
    hook.method = WebhookMethod::post;
    hook.url = server.address(u"/hello"_s);
    hook.headers.set(u"Authorization"_s, u"Bearer demo"_s);
    hook.headers.set(u"X-Name"_s, uR"(=COLUMN("nm"))"_s);
    hook.body = u"{\"name\": \"{::COLUMN:nm}\", \"score\": {::COLUMN:DLQjOK}}"_s;
    hook.valueType = WebhookValueType::jsonPath;
    hook.jsonPath = u"$.scores[*]"_s;
    auto *page = new Webhook(
        hook, StageContext(table.columns, GetParam().wide, nullptr, table.variables), {});
    pushWidget(navigator->topContent(), GetParam().wide, page);
    settle();
    shoot(u"webhook_config"_s, false);
    press(u"webhook_add_header"_s);
    shoot(u"webhook_header_sheet"_s, false);
    // Closes just the header sheet; returning to the first page would also remove the webhook page
    // that the next steps use through `page`.
    navigator->pop();
    settle();
    page->scaffold()->tabController()->setIndex(1);
    settle();
    page->tester()->test();
    // The request finishes through the event loop, so the shot waits until loading has ended.
    ASSERT_TRUE(test::waitUntil([page] { return !page->tester()->loading(); }));
    shoot(u"webhook_test"_s);
}

// The case name also becomes the test name suffix, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Screenshots, ColumnEditorShots,
    testing::Values(ColumnEditorsShotCase { "column_editors_wide_light", true, Brightness::light },
        ColumnEditorsShotCase { "column_editors_wide_dark", true, Brightness::dark },
        ColumnEditorsShotCase { "column_editors_narrow_light", false, Brightness::light },
        ColumnEditorsShotCase { "column_editors_narrow_dark", false, Brightness::dark }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
