// A web-hook column made through the editor's widgets, tried, stored, then run by the engine.
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/stage_reporter.h"
#include "pipeline/run/run_pipeline.h"
#include "pipeline/services/pipeline_service.h"
#include "pipeline/stages/add_column_config.h"
#include "support/loopback_http_server.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/editor/chips/chip_text_field.h"
#include "ui/editor/column_aware_text_field.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/editor/stage_kind_page.h"
#include "ui/editor/text_with_formula_input.h"
#include "ui/editor/webhook.h"
#include "ui/editor/webhook_tester.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/tab_controller.h"
#include "ui/kit/tap_field.h"
#include "ui/run/run_flow_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// Joins the stage page helpers, which supply press(), typeInto() and the navigator, to a shell
// with a stored pipeline and a local server. The editor and the final run therefore work on the
// same stored document.
class WebhookColumn : public test::StageKindPage, public testing::Test {
protected:
    void SetUp() override
    {
        // The pipeline is stored first and then handed to the editor, so both share the id that
        // stored() looks for. The column is called "Name" but has the id "nm", which lets the test
        // tell the two apart.
        PipelineDetail seeded = test::runnablePipeline(u"People"_s);
        seeded.input.columns
            = { std::make_shared<TableColumn>(u"Name"_s, ColumnType::text, u"nm"_s) };
        test::seedPipeline(shell, seeded);
        detail = std::make_shared<PipelineDetail>(seeded);
        table.columns = seeded.input.columns;
        table.variables = seeded.input.variables;
        navigator = test::makeNavigator(QSize(1200, 900));
        edit = new PipelineEdit(
            { .detail = detail, .servicePack = shell.servicePack.get(), .wide = true });
        navigator->push(edit);
        settle();
        // The test starts by pressing "Add stage", so the editor is switched to that tab
        // beforehand.
        edit->scaffold()->tabController()->setIndex(1);
        settle();
        // Echoes the body back, as a service that answers per row would.
        server.setHandler("/greet", [](const LoopbackHttpServer::Request &request) {
            return LoopbackHttpServer::Reply { 200, {}, "hello " + request.body };
        });
    }
    // Reads the pipeline back through the service, not from detail, so the checks see what Save
    // stored. A missing id is recorded as a failure and gives an empty detail, which then stops
    // the test at its stage count. ADD_FAILURE is used because the ASSERT macros cannot return
    // from a function with a result.
    PipelineDetail stored()
    {
        RecordingPageContext context;
        const PipelineListing listing
            = runTask(shell.servicePack->pipelineService().listPipelines(context));
        for (const PipelineDetail &one : listing.pipelines) {
            if (one.id == detail->id)
                return one;
        }
        ADD_FAILURE() << "not stored";
        return {};
    }

    test::Shell shell;
    std::shared_ptr<PipelineDetail> detail;
    PipelineEdit *edit = nullptr;
    LoopbackHttpServer server;
};

TEST_F(WebhookColumn, MadeTriedStoredAndRunOnePerRow)
{
    press(u"Add stage"_s);
    page = qobject_cast<StageConfigWidget *>(top());
    ASSERT_TRUE(page);
    press(u"select_stage_type"_s);
    press(u"stage_type_addColumn"_s);
    typeInto(u"column_name_input"_s, u"Greeting"_s);
    press(u"value_type_api"_s);
    auto *hookField = find<TapField>(top(), u"webhook_input_text_field"_s);
    ASSERT_TRUE(hookField);
    test::tap(hookField->field()->lineEdit());
    settle();
    auto *hook = qobject_cast<Webhook *>(top());
    ASSERT_TRUE(hook);

    QComboBox *method = find<OutlinedDropdown>(hook, u"webhook_method"_s)->comboBox();
    const int post = method->findText(u"POST"_s);
    ASSERT_GE(post, 0);
    method->setCurrentIndex(post);
    // setCurrentIndex does not emit activated, which QComboBox keeps for a choice by the user, so
    // the signal is sent by hand.
    Q_EMIT method->activated(post);
    settle();
    QLineEdit *url = find<TextWithFormulaInput>(hook, u"webhook_url"_s)->field()->lineEdit();
    url->setFocus();
    test::typeText(url, server.address(u"/greet"_s));
    settle();
    auto *body = find<ColumnAwareTextField>(hook, u"webhook_body"_s);
    ASSERT_TRUE(body);
    body->field()->setFocus();
    // The "@" opens the column picker, and the picked column takes its place in the text.
    test::typeText(body->field(), u"to @"_s);
    settle();
    auto *picker = navigator->topContent()->findChild<QListWidget *>(u"column_picker"_s);
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->item(0)->text(), u"Name"_s);
    // The item's rectangle is in viewport coordinates, so its centre is mapped to the navigator,
    // which receives the tap.
    test::tapAt(navigator.get(),
        picker->viewport()->mapTo(
            navigator.get(), picker->visualItemRect(picker->item(0)).center()));
    settle();
    // The chip is stored by column id, "nm", not by the name shown in the picker.
    EXPECT_EQ(hook->draft().current().body, u"to {::COLUMN:nm}"_s);

    hook->scaffold()->tabController()->setIndex(1);
    settle();
    press(u"webhook_test"_s);
    ASSERT_TRUE(test::waitUntil([hook] { return !hook->tester()->loading(); }));
    // The chip became "foobar", so "to foobar" was sent and the handler put "hello " in front.
    EXPECT_EQ(hook->tester()->cardText(), u"hello to foobar"_s)
        << "the chip's test value, a text column's default";
    // Two presses are needed: the first returns from the web-hook page to the stage, and the
    // second stores the stage.
    press(u"save_button"_s); // the web-hook page
    ASSERT_TRUE(pageSave()->isEnabled());
    press(u"save_button"_s); // the stage

    PipelineDetail document = stored();
    ASSERT_EQ(document.stages.size(), 1u);
    auto config = std::dynamic_pointer_cast<AddColumnConfig>(document.stages[0].config);
    ASSERT_TRUE(config);
    const TableColumn &column = *config->column;
    EXPECT_EQ(column.name, u"Greeting"_s);
    ASSERT_TRUE(column.webhook);
    EXPECT_EQ(column.webhook->method, WebhookMethod::post);
    EXPECT_EQ(column.webhook->url, server.address(u"/greet"_s));
    EXPECT_EQ(column.webhook->body, u"to {::COLUMN:nm}"_s);

    // The press of Test has already reached the server, so the run is measured from this count.
    const size_t tried = server.requests().size();
    ColumnMap columnMap;
    // Ties the id "nm" to index 0 of a row. The new column is filled in at index 1, which is read
    // back below.
    columnMap.set(u"nm"_s, ColumnEntry { 0, document.input.columns[0] });
    RuntimeContext ctx(columnMap, nullptr, {}, {});
    for (const char16_t *name : { u"Ann", u"Bob", u"Cleo" })
        ctx.rows.push_back(TableRow(ValueList { Value(QString::fromUtf16(name)) }));
    std::vector<StageReporter> reporters(1);
    RecordingPageContext page;
    runTask(runPipeline(page, ctx, document, reporters,
        { .onFile = [](const QString &, FileSaverPtr) {}, .stageCount = 1 }));
    EXPECT_EQ(server.requests().size(), tried + 3) << "one request per row";
    ASSERT_EQ(ctx.rows.size(), 3u);
    QStringList filled;
    for (const TableRow &row : ctx.rows)
        filled << row.values.at(1).defaultText();
    // Each row now supplies its own value in place of the test value: "Ann" is sent as "to Ann"
    // and comes back as "hello to Ann".
    EXPECT_EQ(filled, (QStringList { u"hello to Ann"_s, u"hello to Bob"_s, u"hello to Cleo"_s }));
}

} // namespace
} // namespace plenwick
