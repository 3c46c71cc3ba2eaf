/*
 * Drives a shown window through the run flow for tests, and reads back what it shows or has
 * stored. Widgets are found by objectName, and the routes on the Navigator's stack decide what
 * counts as open. Both run helpers go from a pipeline's tile to its actions and on to a loader
 * through pressKey, which settles after its click so that the next lookup meets the new page. A
 * failed ASSERT leaves only the helper it stands in, so the calling test runs on unless it checks
 * for itself.
 */
#include "ui/run/run_flow_support.h"

#include "pipeline/io/xlsx_test_writer.h"
#include "pipeline/model/random_id.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/kit/list_tile.h"
#include "ui/ui_test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace plenwick::test {

PipelineDetail runnablePipeline(const QString &name, const QStringList &variableIds)
{
    PipelineDetail detail;
    detail.id = randomId();
    detail.name = name;
    detail.input.columns.push_back(std::make_shared<TableColumn>(u"track"_s, ColumnType::text));
    // Name and id differ on purpose of lookup: the id "a" gives a variable named "var a" that
    // keeps the id "a".
    for (const QString &id : variableIds)
        detail.input.variables.push_back(
            std::make_shared<TableColumn>(u"var "_s + id, ColumnType::text, id));
    return detail;
}

void seedPipeline(Shell &shell, const PipelineDetail &detail)
{
    RecordingPageContext context;
    runTask(shell.servicePack->pipelineService().create(context, detail));
}

PipelineDetail storedPipeline(Shell &shell, const QString &id)
{
    RecordingPageContext context;
    const PipelineListing listing
        = runTask(shell.servicePack->pipelineService().listPipelines(context));
    for (const PipelineDetail &one : listing.pipelines) {
        if (one.id == id)
            return one;
    }
    // Not fatal, since the function has to return a value: the caller goes on with a default-built
    // pipeline.
    ADD_FAILURE() << "not stored: " << id.toStdString();
    return {};
}

void pressKey(QWidget *root, const QString &key)
{
    // The top route first: a page below may hold a control of the same key.
    QWidget *widget = nullptr;
    // The root may be the window or a widget in it; where no navigator is found for it, its
    // descendants are searched.
    Navigator *navigator = Navigator::of(root);
    if (!navigator)
        navigator = root->findChild<Navigator *>();
    if (navigator && navigator->topContent()) {
        QWidget *top = navigator->topContent();
        // The content's own name is compared first, as the route itself can be the widget wanted.
        widget = top->objectName() == key ? top : find(top, key);
    }
    if (!widget)
        widget = find(root, key);
    ASSERT_TRUE(widget) << key.toStdString();
    ASSERT_TRUE(widget->isEnabled()) << key.toStdString();
    // The click is made by code, which would act on a covered widget too; a ListTile is no
    // QAbstractButton, so its signal is emitted directly.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->click();
    else if (auto *tile = qobject_cast<ListTile *>(widget))
        Q_EMIT tile->clicked();
    else
        tap(widget);
    settle();
}

QString topName(Plenwick &root)
{
    QWidget *top = root.navigator()->topContent();
    return top ? top->objectName() : QString();
}

bool hasLoader(Plenwick &root)
{
    // Routes on the stack only: a closed loader may linger until its deferred delete.
    Navigator *navigator = root.navigator();
    for (int i = 0; i < navigator->depth(); ++i) {
        QWidget *content = navigator->contentAt(i);
        if (content && content->objectName() == u"loader_dialog"_s)
            return true;
    }
    return false;
}

QWidget *openDialog(Plenwick &root, const QString &name)
{
    Navigator *navigator = root.navigator();
    // From the top down, so of two routes that match, the one nearest the user wins.
    for (int i = navigator->depth() - 1; i >= 0; --i) {
        QWidget *content = navigator->contentAt(i);
        if (!content)
            continue;
        if (content->objectName() == name)
            return content;
        if (QWidget *inside = find(content, name))
            return inside;
    }
    return nullptr;
}

QString errorText(Plenwick &root)
{
    // An open dialog without the message label, or with an empty one, gives the same "" as no
    // dialog.
    QWidget *dialog = openDialog(root, u"error_dialog"_s);
    if (!dialog)
        return {};
    auto *text = find<QLabel>(dialog, u"error_message"_s);
    return text ? text->text() : QString();
}

void dismissError(Plenwick &root)
{
    QWidget *dialog = openDialog(root, u"error_dialog"_s);
    ASSERT_TRUE(dialog);
    for (auto *button : dialog->findChildren<QAbstractButton *>()) {
        if (button->text() == u"Done"_s) {
            // Return right after the click: it may close the dialog and leave the other pointers
            // of the list stale.
            button->click();
            settle();
            return;
        }
    }
    FAIL() << "no Done button";
}

void openPipelineActions(Plenwick &root, const QString &id)
{
    ASSERT_TRUE(tapListedPipeline(root, id)) << id.toStdString();
    ASSERT_EQ(topName(root), u"pipeline_actions"_s);
}

void runWithFile(
    Shell &shell, Plenwick &root, const QString &id, const QString &name, const QByteArray &bytes)
{
    // Scripted before "Local File" is pressed, because that press is what asks the picker for a
    // file.
    shell.picker->scriptFile(name, bytes);
    openPipelineActions(root, id);
    pressKey(&root, u"run_button"_s);
    pressKey(&root, u"run_local"_s);
    // An error ends the wait as well, so a caller that needs the loader must still check topName.
    ASSERT_TRUE(
        waitUntil([&] { return topName(root) == u"file_loader"_s || !errorText(root).isEmpty(); }));
}

void runWithEmptyTable(Plenwick &root, const QString &id)
{
    openPipelineActions(root, id);
    pressKey(&root, u"run_button"_s);
    pressKey(&root, u"run_empty"_s);
    ASSERT_TRUE(waitUntil([&] { return topName(root) == u"empty_loader"_s; }));
}

std::optional<RuntimeConfig> storedRuntime(Shell &shell, const QString &id)
{
    // The id "journey1" is looked up as "runtime-journey1".
    const auto text = shell.prefs->getString(u"runtime-"_s + id);
    if (!text)
        return std::nullopt;
    return RuntimeConfig::fromJsonText(text->toStdString());
}

QByteArray csvOf(int columns, int rows)
{
    QByteArray csv;
    for (int c = 1; c <= columns; ++c)
        csv += (c > 1 ? "," : "") + QByteArray("c") + QByteArray::number(c);
    csv += "\n";
    for (int r = 0; r < rows; ++r) {
        // Cells count on from 1 across the rows, so each is unique: csvOf(2, 2) gives "c1,c2",
        // "1,2", "3,4".
        for (int c = 1; c <= columns; ++c)
            csv += (c > 1 ? "," : "") + QByteArray::number(r * columns + c);
        csv += "\n";
    }
    return csv;
}

QByteArray twoSheetWorkbook()
{
    // Each sheet has a header row and one data row; the header "track" is the name of
    // runnablePipeline's input column, so either sheet fits it.
    return writtenWorkbook(false, [](lxw_workbook *workbook) {
        lxw_worksheet *orders = workbook_add_worksheet(workbook, "Orders");
        worksheet_write_string(orders, 0, 0, "track", nullptr);
        worksheet_write_string(orders, 1, 0, "First", nullptr);
        lxw_worksheet *returns = workbook_add_worksheet(workbook, "Returns");
        worksheet_write_string(returns, 0, 0, "track", nullptr);
        worksheet_write_string(returns, 1, 0, "Back", nullptr);
    });
}

} // namespace plenwick::test
