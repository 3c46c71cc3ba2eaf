/*
 * Tests what happens to finished outputs: saving one or all of them to a chosen folder, and what
 * is left after the dialog closes. OutputsRun takes a run up to the output list, and the tests
 * then queue the folder picker's answers and press the buttons. A save involves two places, the
 * file written under the temporary output folder and the copy in the target folder, and many
 * checks compare the two. The last tests follow Done and the wake lock as the dialog closes.
 */
#include "pipeline/output/output_folder_holder.h"
#include "ui/run/run_dialog_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::csvOfTrack;
using test::DialogRun;
using test::find;
using test::settle;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A finished run of one stage and three outputs, listed.
struct OutputsRun : DialogRun {
    QTemporaryDir target;

    OutputsRun() : DialogRun(1)
    {
        // The exports are added before open() reads them. The first two share a name and differ in
        // format, so they end up as tracks.csv and tracks.json.
        detail.exports.push_back(csvOfTrack(u"tracks"_s));
        detail.exports.push_back(csvOfTrack(u"tracks"_s, u"json"_s));
        detail.exports.push_back(csvOfTrack(u"book"_s, u"xlsx"_s));
    }
    void listOutputs()
    {
        open();
        runToEnd();
        // Next moves the dialog from the finished run to the list of outputs, where the save
        // buttons are.
        press(u"run_next"_s);
        ASSERT_EQ(
            outputNames(), (QStringList { u"tracks.csv"_s, u"tracks.json"_s, u"book.xlsx"_s }));
    }
    void saveOutput(int index)
    {
        QWidget *block = find(dialog, u"output_%1"_s.arg(index));
        ASSERT_TRUE(block);
        // Counted before the click, so a second save waits for its own request to the picker and
        // not the first one's. An error text ends the wait as well.
        const int asked = shell.picker->folderCalls;
        find<QPushButton>(block, u"output_save"_s)->click();
        ASSERT_TRUE(test::waitUntil([&] {
            return shell.picker->folderCalls > asked || !test::errorText(*root).isEmpty();
        }));
        settle();
    }
    // Indexes follow the listing: 0 is tracks.csv, 1 tracks.json and 2 book.xlsx. The dialog must
    // still be open.
    FileSaverPtr saver(int index) const
    {
        return dialog->state().outputs.files[size_t(index)].second;
    }
};

TEST(RunDialogSave, SavingTwiceWritesTheFileOnceAndCopiesEachTime)
{
    OutputsRun run;
    run.listOutputs();
    // One answer for each of the two saves.
    run.shell.picker->folders = { run.target.path(), run.target.path() };
    run.saveOutput(0);
    ASSERT_TRUE(run.saver(0)->xfile);
    const QString written = *run.saver(0)->xfile;
    EXPECT_TRUE(written.startsWith(run.bases.tempOutput())) << written.toStdString();
    const QDateTime firstWrite = QFileInfo(written).lastModified();
    // With the first copy gone, the file found afterwards must come from the second save.
    QFile::remove(QDir(run.target.path()).filePath(u"tracks.csv"_s));
    run.saveOutput(0);
    // An unchanged time shows that the second save reused the file from the first.
    EXPECT_EQ(QFileInfo(written).lastModified(), firstWrite);
    EXPECT_EQ(readAll(QDir(run.target.path()).filePath(u"tracks.csv"_s)), readAll(written));
    EXPECT_FALSE(test::hasLoader(*run.root));
    EXPECT_EQ(run.shell.picker->folderCalls, 2);
    EXPECT_EQ(run.shell.eventNames().count(u"RuntimeSaveData"_s), 2);
}

TEST(RunDialogSave, ACancelledFolderCopiesNothingButTheFileIsWritten)
{
    OutputsRun run;
    run.listOutputs();
    // An empty answer stands for a picker closed without a choice.
    run.shell.picker->folders = { std::nullopt };
    run.saveOutput(1);
    EXPECT_TRUE(run.saver(1)->processed());
    EXPECT_TRUE(QFileInfo::exists(*run.saver(1)->xfile));
    EXPECT_TRUE(QDir(run.target.path()).isEmpty());
    EXPECT_FALSE(test::hasLoader(*run.root));
    EXPECT_EQ(test::errorText(*run.root), QString());
}

TEST(RunDialogSave, AnExistingFileIsReplaced)
{
    OutputsRun run;
    run.listOutputs();
    const QString target = QDir(run.target.path()).filePath(u"tracks.csv"_s);
    {
        // The inner scope closes the file, so its text is on disk before the save replaces it.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file that is much longer than the new one\n");
    }
    run.shell.picker->folders = { run.target.path() };
    run.saveOutput(0);
    // Comparing the whole content also catches a tail of the longer old text left behind the new
    // one.
    EXPECT_EQ(readAll(target), readAll(*run.saver(0)->xfile));
    EXPECT_TRUE(readAll(target).startsWith("track"));
}

TEST(RunDialogSave, AnUnwritableFolderShowsThePathAndClosesTheLoader)
{
    OutputsRun run;
    run.listOutputs();
    // A plain file where the folder should be: no one, root included, can write into it.
    const QString locked = QDir(run.target.path()).filePath(u"locked"_s);
    {
        QFile file(locked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    run.shell.picker->folders = { locked };
    run.saveOutput(0);
    EXPECT_FALSE(test::hasLoader(*run.root));
    const QString error = test::errorText(*run.root);
    // The message has to name the file that couldn't be written, not just the folder.
    EXPECT_TRUE(error.contains(QDir(locked).filePath(u"tracks.csv"_s))) << error.toStdString();
    test::dismissError(*run.root);
    EXPECT_EQ(test::topName(*run.root), u"run_dialog"_s);
}

TEST(RunDialogSave, SaveAllAsksForOneFolderAndCopiesEveryFileInOrder)
{
    OutputsRun run;
    run.listOutputs();
    run.shell.picker->folders = { run.target.path() };
    run.press(u"run_save_all"_s);
    ASSERT_TRUE(test::waitUntil([&] { return run.shell.picker->folderCalls > 0; }));
    settle();
    EXPECT_EQ(run.shell.picker->folderCalls, 1);
    const QDir folder(run.target.path());
    // Sorted by name, so book.xlsx comes first here though the dialog lists it last.
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
        (QStringList { u"book.xlsx"_s, u"tracks.csv"_s, u"tracks.json"_s }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readAll(folder.filePath(run.outputNames()[i])), readAll(*run.saver(i)->xfile));
    EXPECT_FALSE(test::hasLoader(*run.root));
    // Saving all logs no RuntimeSaveData event, while a single save logs one each time.
    EXPECT_EQ(run.shell.eventNames().count(u"RuntimeSaveData"_s), 0);
}

TEST(RunDialogSave, SaveAllGoesOnPastAFailureAndListsEveryFailure)
{
    OutputsRun run;
    run.listOutputs();
    // Directories in the way of two of the three copies.
    QDir(run.target.path()).mkdir(u"tracks.csv"_s);
    QDir(run.target.path()).mkdir(u"book.xlsx"_s);
    run.shell.picker->folders = { run.target.path() };
    run.press(u"run_save_all"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !test::errorText(*run.root).isEmpty(); }));
    const QString error = test::errorText(*run.root);
    EXPECT_TRUE(error.contains(u"tracks.csv"_s)) << error.toStdString();
    EXPECT_TRUE(error.contains(u"book.xlsx"_s)) << error.toStdString();
    // tracks.json is listed after the blocked tracks.csv, so its arrival shows that the first
    // failure didn't stop the rest.
    EXPECT_TRUE(QFileInfo(QDir(run.target.path()).filePath(u"tracks.json"_s)).isFile());
}

TEST(RunDialogSave, AFileWhoseFolderVanishedIsWrittenAgain)
{
    OutputsRun run;
    run.listOutputs();
    run.shell.picker->folders = { run.target.path(), run.target.path() };
    run.saveOutput(0);
    // The saver still holds the path of its first write, so the second save has to notice that the
    // file is gone.
    QDir(run.bases.tempOutput()).removeRecursively();
    QFile::remove(QDir(run.target.path()).filePath(u"tracks.csv"_s));
    run.saveOutput(0);
    EXPECT_TRUE(QFileInfo::exists(*run.saver(0)->xfile));
    EXPECT_TRUE(QFileInfo::exists(QDir(run.target.path()).filePath(u"tracks.csv"_s)));
}

struct DoneCase {
    const char *name;
    std::optional<QString> returnTo; // a page pushed under the dialog with this name
};

class RunDialogDone : public testing::TestWithParam<DoneCase> {};

TEST_P(RunDialogDone, PopsThenRemovesTheFolderThenCallsBack)
{
    OutputsRun run;
    Navigator *navigator = run.root->navigator();
    // With a name given, the pages stack up as the list, shared_page, wizard_page and, after
    // open(), the dialog. Done must drop the top two and stop at depth 2.
    if (GetParam().returnTo) {
        auto *shared = new QWidget;
        shared->setObjectName(u"shared_page"_s);
        RouteOptions options;
        options.name = *GetParam().returnTo;
        test::watch(navigator->push(shared, options));
        auto *wizard = new QWidget;
        wizard->setObjectName(u"wizard_page"_s);
        test::watch(navigator->push(wizard));
        settle();
        run.config->returnTo = GetParam().returnTo;
    }
    QStringList seen;
    // Noted inside the callback, so the pop and the removal are shown to come before it, not
    // merely by the end of the test.
    run.config->callback = [&] {
        seen.append(test::topName(*run.root) + u" depth "_s + QString::number(navigator->depth()));
        seen.append(QFileInfo::exists(run.bases.tempOutput()) ? u"folder"_s : u"no folder"_s);
    };
    run.listOutputs();
    run.shell.picker->folders = { run.target.path() };
    run.saveOutput(0);
    // Without this, "no folder" below could mean that there had never been one.
    ASSERT_TRUE(QFileInfo::exists(run.bases.tempOutput()));
    run.press(u"run_done"_s);
    const QString expectedTop
        = GetParam().returnTo ? u"shared_page depth 2"_s : test::topName(*run.root) + u" depth 1"_s;
    EXPECT_EQ(seen, (QStringList { expectedTop, u"no folder"_s }));
    EXPECT_FALSE(run.dialog);
    EXPECT_EQ(run.shell.wakeLock->held, 0);
}

INSTANTIATE_TEST_SUITE_P(RunDialog, RunDialogDone,
    testing::Values(
        DoneCase { "toTheList", std::nullopt }, DoneCase { "toANamedRoute", u"shared"_s }),
    [](const auto &info) { return std::string(info.param.name); });

// Another window of the same user, a program of its own: its start leaves this dialog's
// files, and this dialog's "Done" leaves its files.
TEST(RunDialogDone, RemovesOnlyItsOwnFolder)
{
    OutputsRun run;
    test::OutputFolderHolder other(u"tracks.csv"_s, "other window");
    ASSERT_FALSE(other.filePath().isEmpty());
    run.listOutputs();
    run.shell.picker->folders = { run.target.path(), run.target.path() };
    run.saveOutput(0);
    const QString own = *run.saver(0)->xfile;
    // The two files share a name, so separate folders are what keeps them apart.
    ASSERT_NE(QFileInfo(own).path(), other.folder());

    ASSERT_TRUE(other.startUp());
    const QString copy = QDir(run.target.path()).filePath(u"tracks.csv"_s);
    QFile::remove(copy);
    run.saveOutput(0);
    EXPECT_EQ(test::errorText(*run.root), QString());
    EXPECT_EQ(readAll(copy), readAll(own));
    // readAll() gives an empty array for a file it can't open, so two missing files would compare
    // equal.
    EXPECT_FALSE(readAll(copy).isEmpty());

    run.press(u"run_done"_s);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(own).path()));
    EXPECT_EQ(readAll(other.filePath()), "other window");
}

struct WakeCase {
    const char *name;
    std::function<void(DialogRun &)> close;
};

class RunDialogWakeLock : public testing::TestWithParam<WakeCase> {};

TEST_P(RunDialogWakeLock, IsHeldWhileOpenAndReleasedOnEveryPath)
{
    DialogRun run(1);
    run.open();
    // Opening alone takes the lock; Start hasn't been pressed.
    EXPECT_EQ(run.shell.wakeLock->held, 1);
    EXPECT_EQ(run.shell.wakeLock->calls.size(), 1);
    EXPECT_TRUE(run.shell.wakeLock->calls.front().startsWith(u"acquire:"_s));
    GetParam().close(run);
    settle();
    EXPECT_EQ(run.shell.wakeLock->held, 0);
    EXPECT_EQ(run.shell.wakeLock->calls.back(), u"release"_s);
}

// The last case presses nothing: resetting root destroys the dialog along with its navigator.
INSTANTIATE_TEST_SUITE_P(RunDialog, RunDialogWakeLock,
    testing::Values(WakeCase { "cancel", [](DialogRun &run) { run.press(u"run_cancel"_s); } },
        WakeCase { "done",
            [](DialogRun &run) {
                run.runToEnd();
                run.press(u"run_next"_s);
                run.press(u"run_done"_s);
            } },
        WakeCase { "navigatorDestroyed", [](DialogRun &run) { run.root.reset(); } }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
