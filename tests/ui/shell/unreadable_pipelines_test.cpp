/*
 * Drives the whole app shell over an in-memory preference store that holds broken entries, and
 * checks both what is shown and what stays stored. Each test puts the damage in place before the
 * root widget is shown, so the first listing already meets it. After a listing the order matters:
 * wait until the list has stopped loading, close its error dialog, and only then look at tiles or
 * act again. The test and the shell share one preference store, so the effect of a deletion or a
 * refused addition can be read back directly.
 */
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/services/memory_preference_store.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/kit/navigator.h"
#include "ui/shell/pipeline_tile.h"
#include "ui/shell/shell_fixture.h"
#include "ui/shell/unreadable_pipeline_tile.h"
#include "ui/ui_test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

PipelineDetail unreadablePipelinesPipelineNamed(const QString &id, const QString &name)
{
    PipelineDetail detail;
    detail.id = id;
    detail.name = name;
    detail.input.columns.push_back(std::make_shared<TableColumn>(u"track"_s, ColumnType::text));
    return detail;
}

// The error dialogs on screen now.
QList<QWidget *> errorDialogs(Plenwick &root)
{
    QList<QWidget *> shown;
    for (QWidget *dialog : root.findChildren<QWidget *>(u"error_dialog"_s)) {
        // A closed dialog can still be a child of the root, so only visible ones count as being on
        // screen.
        if (dialog->isVisible())
            shown.append(dialog);
    }
    return shown;
}

// Waits for the one error dialog after a listing, returns its message and closes it; then no
// other dialog follows.
QString closeTheOneErrorDialog(Plenwick &root)
{
    // The helper returns a value, so it cannot use ASSERT. It records the failure and returns an
    // empty string, on which the callers' checks for expected words fail too.
    if (!test::waitUntil([&] { return !errorDialogs(root).isEmpty(); })) {
        ADD_FAILURE() << "no error dialog";
        return {};
    }
    // Gives a second dialog time to open before the count, otherwise a size of 1 would prove
    // little.
    settle();
    const QList<QWidget *> dialogs = errorDialogs(root);
    EXPECT_EQ(dialogs.size(), 1);
    auto *message = find<QLabel>(dialogs.front(), u"error_message"_s);
    const QString text = message ? message->text() : QString();
    for (auto *button : dialogs.front()->findChildren<QAbstractButton *>()) {
        if (button->text() == u"Done"_s)
            button->click();
    }
    settle();
    EXPECT_TRUE(errorDialogs(root).isEmpty()) << "a second dialog followed";
    return text;
}

void waitForListing(Plenwick &root)
{
    // Settling before each look lets a reload that was just triggered begin, so that an idle state
    // from before it is not taken for the end. A failed ASSERT here leaves only this helper, and
    // the calling test runs on.
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        PipelineList *list = test::listOf(root);
        return list && !list->isLoading();
    }));
}

struct DamageCase {
    const char *name;
    QSize size;
    bool listUnreadable; // "ids" holds a text instead of a list
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.name;
}

class UnreadablePipelines : public testing::TestWithParam<DamageCase> {};

TEST_P(UnreadablePipelines, AreListedByIdAndDeletedWithOneDialogPerListing)
{
    const DamageCase &c = GetParam();
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    test::Shell shell(prefs);
    RecordingPageContext seeding;
    auto &store = shell.servicePack->pipelineService();
    // Creating all three through the service first gives each a stored document and a place in
    // "ids". The damage then overwrites the documents under their ids: one is cut off inside a
    // string, the other is a list where a text was.
    runTask(store.create(seeding, unreadablePipelinesPipelineNamed(u"good01"_s, u"Readable"_s)));
    runTask(store.create(seeding, unreadablePipelinesPipelineNamed(u"bad001"_s, u"Broken"_s)));
    runTask(store.create(seeding, unreadablePipelinesPipelineNamed(u"bad002"_s, u"Wrong kind"_s)));
    prefs->setString(u"bad001"_s, u"{\"name\":\"Bro"_s);
    prefs->setStringList(u"bad002"_s, { u"not a document"_s });
    if (c.listUnreadable)
        prefs->setString(u"ids"_s, u"good01,bad001,bad002"_s);

    auto root = shell.showRoot(c.size);
    waitForListing(*root);
    PipelineList *list = test::listOf(*root);
    // Has to be an ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(list->pipelines().size(), 1u);
    EXPECT_EQ(list->pipelines().front()->name, u"Readable"_s);
    // One dialog for the whole listing, naming what did not read.
    const QString message = closeTheOneErrorDialog(*root);
    EXPECT_TRUE(message.contains(u"bad001"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"bad002"_s)) << message.toStdString();
    // Comparing with the flag tests both directions: the sentence must be there when "ids" is
    // damaged and must be absent when it is not.
    EXPECT_EQ(message.contains(u"list of pipelines could not be read"_s), c.listUnreadable)
        << message.toStdString();

    test::saveScreenshot(root.get(), u"unreadable_pipelines_"_s + QString::fromUtf8(c.name));
    // The damaged entries stay listed by their ids, beside the readable one.
    auto *damaged = find<UnreadablePipelineTile>(root.get(), u"bad001"_s);
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(damaged->isVisible());
    EXPECT_EQ(damaged->subtitle(), u"bad001"_s);
    ASSERT_TRUE(find<UnreadablePipelineTile>(root.get(), u"bad002"_s));
    // The readable tile's key depends on the width: 1200 looks for "wide_tile_good01", 420 for
    // "good01". The damaged tiles are found by their plain id at both widths.
    const QString readableKey = c.size.width() > 1000 ? u"wide_tile_good01"_s : u"good01"_s;
    EXPECT_TRUE(find(root.get(), readableKey)) << readableKey.toStdString();

    // Delete removes it from the store; the list reloads and tells of the other one.
    auto *remove = find<QAbstractButton>(damaged, u"delete_button"_s);
    ASSERT_TRUE(remove);
    test::tap(remove);
    waitForListing(*root);
    EXPECT_FALSE(prefs->containsKey(u"bad001"_s));
    const QString next = closeTheOneErrorDialog(*root);
    EXPECT_FALSE(next.contains(u"bad001"_s)) << next.toStdString();
    EXPECT_TRUE(next.contains(u"bad002"_s)) << next.toStdString();
    EXPECT_FALSE(find<UnreadablePipelineTile>(root.get(), u"bad001"_s));

    // Looked up only now, because the reload after the first deletion may have replaced the tiles.
    test::tap(find<QAbstractButton>(
        find<UnreadablePipelineTile>(root.get(), u"bad002"_s), u"delete_button"_s));
    waitForListing(*root);
    EXPECT_FALSE(prefs->containsKey(u"bad002"_s));
    EXPECT_FALSE(find<UnreadablePipelineTile>(root.get(), u"bad002"_s));
    ASSERT_EQ(test::listOf(*root)->pipelines().size(), 1u);
    if (c.listUnreadable) {
        // The list that did not read is still as it was stored, and says so on each listing.
        EXPECT_EQ(prefs->getString(u"ids"_s), u"good01,bad001,bad002"_s);
        const QString last = closeTheOneErrorDialog(*root);
        EXPECT_TRUE(last.contains(u"list of pipelines could not be read"_s));
        // The shared prefix covers both deleted ids at once. The stored text still names them, so
        // this holds only if the dialog does not take its ids from that text.
        EXPECT_FALSE(last.contains(u"bad00"_s));
    } else {
        // With a readable list, deletion also takes the ids out of it, leaving one of the three.
        EXPECT_EQ(prefs->getStringList(u"ids"_s), QStringList { u"good01"_s });
        settle();
        EXPECT_TRUE(errorDialogs(*root).isEmpty());
    }
    EXPECT_TRUE(find(root.get(), readableKey));
}

// Crosses two widths with a readable and an unreadable list. The case name becomes part of the
// test name, so it must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(PipelineList, UnreadablePipelines,
    testing::Values(DamageCase { "narrow", { 420, 800 }, false },
        DamageCase { "wide", { 1200, 800 }, false },
        DamageCase { "narrow_unreadable_list", { 420, 800 }, true },
        DamageCase { "wide_unreadable_list", { 1200, 800 }, true }),
    [](const testing::TestParamInfo<DamageCase> &info) { return std::string(info.param.name); });

// A pipeline that cannot be listed cannot be added while the list does not read: the name
// sheet stays open with the reason, and nothing is written.
TEST(UnreadablePipelineList, RefusesANewPipelineWithItsReason)
{
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    prefs->setString(u"ids"_s, u"garbage"_s);
    test::Shell shell(prefs);
    auto root = shell.showRoot({ 420, 800 });
    waitForListing(*root);
    closeTheOneErrorDialog(*root);
    // Taken after the first listing is done, so that the comparison below shows only what the
    // attempt to add wrote.
    const QStringList before = prefs->keys();
    PipelineList *list = test::listOf(*root);
    list->addPipeline();
    settle();
    test::typeInto(root->navigator()->topContent(), u"pipeline_name_input"_s, u"Fresh"_s);
    auto *save = find<QAbstractButton>(root->navigator()->topContent(), u"save_button"_s);
    ASSERT_TRUE(save);
    save->click();
    const QString reason = closeTheOneErrorDialog(*root);
    EXPECT_TRUE(reason.contains(u"no pipeline can be added"_s)) << reason.toStdString();
    EXPECT_EQ(prefs->keys(), before);
    EXPECT_EQ(prefs->getString(u"ids"_s), u"garbage"_s);
}

} // namespace
} // namespace plenwick
