/*
 * Tests that a file saver writes its file once and again only when needed, and that output files
 * land in a folder private to this process. A saver runs its processor through process(), and runs
 * it again after a failure or when the file named in xfile is gone; content() reads the stream
 * instead. The folder tests redirect the base directories first, because outputFolder() and the
 * removal functions act on what they find there. The last tests make writes fail in several ways
 * and check the error text and that no work file stays.
 */
#include "output_folder_fixture.h"
#include "pipeline/output/file_saver.h"
#include "pipeline/output/output_error.h"
#include "pipeline/output/output_workbook.h"
#include "pipeline/output/private_folder.h"
#include "pipeline/output/xlsx_workbook_writer.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

// lstat reads the entry itself, so a link in place of a folder would show its own mode and not
// that of its target. The mask drops the file type bits, which lets the result be compared with a
// plain 0700.
mode_t modeOf(const QString &path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

TEST(FileSaver, ProcessRunsTheProcessorOnce)
{
    FileSaver saver(u"csv"_s);
    int runs = 0;
    saver.processor = [&runs]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    };
    EXPECT_FALSE(saver.processed());
    runTask(saver.process());
    // This call finds the saver processed and does nothing. No xfile is set, so there is no file
    // whose absence could call for another run.
    runTask(saver.process());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(saver.processed());
    EXPECT_EQ(saver.extension(), u"csv"_s);
}

TEST(FileSaver, AProcessedFileThatVanishedIsWrittenAgain)
{
    QTemporaryDir folder;
    FileSaver saver(u"csv"_s);
    int runs = 0;
    const QString path = folder.filePath(u"out.csv"_s);
    saver.processor = [&runs, &saver, path]() -> QCoro::Task<void> {
        ++runs;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("a\r\n");
        // Naming the file here is what lets process() notice later that it has vanished.
        saver.xfile = path;
        co_return;
    };
    runTask(saver.process());
    runTask(saver.process());
    EXPECT_EQ(runs, 1);
    QFile::remove(path);
    runTask(saver.process());
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(FileSaver, FailedProcessorRunsAgainNextTime)
{
    FileSaver saver(u"json"_s);
    int runs = 0;
    saver.processor = [&runs]() -> QCoro::Task<void> {
        // The count goes up before the throw, so the failed run is included in the two expected at
        // the end.
        if (++runs == 1)
            throw OutputError(u"disk full"_s);
        co_return;
    };
    EXPECT_THROW(runTask(saver.process()), OutputError);
    EXPECT_FALSE(saver.processed());
    runTask(saver.process());
    EXPECT_TRUE(saver.processed());
    EXPECT_EQ(runs, 2);
}

TEST(FileSaver, AVanishedFileWhoseRewriteFailsIsTriedAgainNextTime)
{
    QTemporaryDir folder;
    FileSaver saver(u"xlsx"_s);
    int runs = 0;
    const QString path = folder.filePath(u"book.xlsx"_s);
    saver.processor = [&runs, &saver, path]() -> QCoro::Task<void> {
        // Run 1 writes the file, run 2 throws before writing and run 3 writes it again. After run
        // 2 the success of run 1 must no longer count, or the saver would claim a file that is not
        // there.
        if (++runs == 2)
            throw OutputError(u"disk full"_s);
        test::writeTestFile(path, "PK");
        saver.xfile = path;
        co_return;
    };
    runTask(saver.process());
    QFile::remove(path);
    EXPECT_THROW(runTask(saver.process()), OutputError);
    EXPECT_FALSE(saver.processed());
    runTask(saver.process());
    EXPECT_TRUE(saver.processed());
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(FileSaver, ContentNeverRunsTheWriter)
{
    FileSaver saver(u"csv"_s);
    int runs = 0;
    saver.processor = [&runs]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    };
    saver.getStream = [] { return ByteChunks { "a\r\n" }; };
    EXPECT_EQ(saver.content(), "a\r\n");
    EXPECT_EQ(saver.content(), "a\r\n");
    EXPECT_EQ(runs, 0);
    // Reading the content must not pass for having written the file.
    EXPECT_FALSE(saver.processed());
    EXPECT_FALSE(saver.xfile);
}

TEST(FileSaver, ContentJoinsTheChunks)
{
    FileSaver saver(u"csv"_s);
    saver.getStream = [] { return ByteChunks { "ab", "", "c" }; };
    EXPECT_EQ(saver.content(), "abc");
}

TEST(PrivateFolder, CreatedPrivateUnderTheTemporaryDirectory)
{
    test::ScopedOutputBases bases;
    const QString folder = outputFolder();
    // tempOutput() looks the folder up by the process id, so it can be compared only after
    // outputFolder() has made it.
    EXPECT_EQ(folder, bases.tempOutput());
    EXPECT_EQ(QFileInfo(folder).path(), bases.sharedOutput());
    EXPECT_EQ(modeOf(bases.temp() + u"/plenwick"_s), 0700u);
    EXPECT_EQ(modeOf(bases.sharedOutput()), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    // A second call finds it as it is.
    EXPECT_EQ(outputFolder(), folder);
}

TEST(PrivateFolder, ExistingOpenFolderIsClosed)
{
    test::ScopedOutputBases bases;
    ASSERT_TRUE(QDir().mkpath(bases.sharedOutput()));
    ::chmod(QFile::encodeName(bases.temp() + u"/plenwick"_s).constData(), 0777);
    ::chmod(QFile::encodeName(bases.sharedOutput()).constData(), 0755);
    // Folders that already exist are taken over and narrowed from 0777 and 0755 to 0700; only
    // links make the call move to the runtime directory.
    const QString folder = outputFolder();
    EXPECT_EQ(folder, bases.tempOutput());
    EXPECT_EQ(modeOf(bases.temp() + u"/plenwick"_s), 0700u);
    EXPECT_EQ(modeOf(bases.sharedOutput()), 0700u);
}

struct LinkCase {
    const char *name;
    QString linkAt; // relative to the temporary directory
};

class LinkedFolderCases : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkedFolderCases, NeverFollowedButReplacedByTheRuntimeDirectory)
{
    test::ScopedOutputBases bases;
    const QString elsewhere = bases.root() + u"/elsewhere"_s;
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The second link needs a real first folder to sit in. In the first case the link itself takes
    // that name, so a folder made here would leave no place for it.
    if (GetParam().linkAt == u"plenwick/data"_s) {
        ASSERT_TRUE(QDir().mkpath(bases.temp() + u"/plenwick"_s));
    }
    test::makeTestLink(elsewhere, bases.temp() + u'/' + GetParam().linkAt);

    // path() drops the process's own folder, whose full name the test does not know, and leaves
    // the shared one above it.
    EXPECT_EQ(QFileInfo(outputFolder()).path(), bases.runtime() + u"/plenwick/data"_s);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    // Asked for this one base directly, the function has nowhere else to go and throws.
    EXPECT_THROW(privateFolderUnder(bases.temp()), OutputError);
}

INSTANTIATE_TEST_SUITE_P(PrivateFolder, LinkedFolderCases,
    testing::Values(LinkCase { "first", u"plenwick"_s }, LinkCase { "second", u"plenwick/data"_s }),
    [](const auto &info) { return info.param.name; });

TEST(PrivateFolder, DoneDeletesItsContentsButNotWhatLinksPointAt)
{
    test::ScopedOutputBases bases;
    const QString folder = outputFolder();
    const QString elsewhere = bases.root() + u"/elsewhere"_s;
    ASSERT_TRUE(QDir().mkpath(elsewhere + u"/inner"_s));
    test::writeTestFile(elsewhere + u"/keep.txt"_s, "keep");
    test::writeTestFile(folder + u"/out.csv"_s, "a");
    ASSERT_TRUE(QDir().mkpath(folder + u"/nested/deeper"_s));
    test::writeTestFile(folder + u"/nested/deeper/x.json"_s, "[]");
    // Both links lead out of the folder. They have to go, since the folder itself is deleted, but
    // the removal must not descend into the one or delete the target of the other.
    test::makeTestLink(elsewhere, folder + u"/linkedFolder"_s);
    test::makeTestLink(elsewhere + u"/keep.txt"_s, folder + u"/linkedFile"_s);

    removeOwnOutputFolder();

    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(bases.sharedOutput()));
    EXPECT_TRUE(QFileInfo::exists(elsewhere + u"/keep.txt"_s));
    EXPECT_TRUE(QFileInfo::exists(elsewhere + u"/inner"_s));
    // Nothing there is no failure.
    EXPECT_NO_THROW(removeOwnOutputFolder());
    // The next file goes into a new folder.
    EXPECT_NE(outputFolder(), folder);
}

TEST(PrivateFolder, RemovalLeavesALinkedFirstFolderAlone)
{
    test::ScopedOutputBases bases;
    const QString elsewhere = bases.root() + u"/elsewhere"_s;
    ASSERT_TRUE(QDir().mkpath(elsewhere + u"/data"_s));
    test::writeTestFile(elsewhere + u"/data/precious.txt"_s, "x");
    // With this link in place, plenwick/data under the temporary directory resolves to
    // elsewhere/data, so a removal that followed it would take precious.txt for old output.
    test::makeTestLink(elsewhere, bases.temp() + u"/plenwick"_s);

    removeStaleOutputFolders();

    EXPECT_TRUE(QFileInfo::exists(elsewhere + u"/data/precious.txt"_s));
}

TEST(PrivateFolder, RemovalCoversTheFallbackFolders)
{
    test::ScopedOutputBases bases;
    const QString fallback = privateFolderUnder(bases.cache());
    test::writeTestFile(fallback + u"/a.csv"_s, "a");
    ASSERT_TRUE(QDir().mkpath(fallback + u"/1-gone/x"_s));
    // The folder is named like one that a process owns, but nobody holds its lock file, so it
    // counts as left over and goes together with the loose a.csv.
    test::writeTestFile(fallback + u"/1-gone/.lock"_s, "");
    removeStaleOutputFolders();
    // By default isEmpty() passes over hidden entries, so Hidden is added to make a left dot file
    // count.
    EXPECT_TRUE(QDir(fallback).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(PrivateFolder, WritingReplacesALinkInsteadOfFollowingIt)
{
    test::ScopedOutputBases bases;
    const QString folder = outputFolder();
    const QString victim = bases.root() + u"/victim.txt"_s;
    test::writeTestFile(victim, "original");
    test::makeTestLink(victim, folder + u"/out.csv"_s);

    // The callback fills a work file, and the result then takes the name out.csv. Opening out.csv
    // itself would write through the link into victim.txt.
    const QString path = writeIntoOutputFolder(u"out.csv"_s, [](const QString &temporary) {
        QFile file(temporary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("new");
    });

    EXPECT_EQ(path, folder + u"/out.csv"_s);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "new");
    QFile original(victim);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), "original");
    // No work file is left behind.
    EXPECT_EQ(bases.outputEntries(), QStringList { u"out.csv"_s });
}

TEST(PrivateFolder, FailedFillLeavesNoFile)
{
    test::ScopedOutputBases bases;
    outputFolder();
    EXPECT_THROW(
        writeIntoOutputFolder(u"x.csv"_s, [](const QString &) { throw OutputError(u"no"_s); }),
        OutputError);
    EXPECT_EQ(bases.outputEntries(), QStringList());
}

// Lowers the size a file of this process may reach, so that a write past it stops part way,
// as on a disk that fills up while a file is written.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // Going past the limit raises SIGXFSZ, which by default ends the process. With the signal
        // ignored the write fails with EFBIG instead, whose text is the "File too large" expected
        // below.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. An unprivileged process could not raise the hard one
        // again, and the destructor would fail to restore it.
        const rlimit lowered { bytes, m_saved.rlim_max };
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // The limit goes back before the handler, so that no write can meet the low limit while the
    // default action is in force again.
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit &) = delete;
    ScopedFileSizeLimit &operator=(const ScopedFileSizeLimit &) = delete;

private:
    rlimit m_saved {};
    void (*m_handler)(int) = SIG_DFL;
};

struct WriteFailureCase {
    const char *name;
    // Writes the content meant for the work file at `path`.
    std::function<void(const QString &path)> fill;
    const char *reason;
};

class WriteFailureCases : public testing::TestWithParam<WriteFailureCase> {};

TEST_P(WriteFailureCases, NameTheOutputFileAndTheSystemsReason)
{
    test::ScopedOutputBases bases;
    const QString folder = outputFolder();
    try {
        writeIntoOutputFolder(u"out.csv"_s, GetParam().fill);
        ADD_FAILURE() << "the write succeeded";
    } catch (const OutputError &error) {
        // The message has to name out.csv even where the failing path was another, such as
        // /dev/full or a name below the work file. A full disk gives "Could not write
        // <folder>/out.csv (No space left on device)".
        EXPECT_EQ(QString::fromUtf8(error.what()),
            u"Could not write %1/out.csv (%2)"_s.arg(folder, QString::fromUtf8(GetParam().reason)));
    }
    EXPECT_EQ(bases.outputEntries(), QStringList());
}

// Writing into /dev/full fails as on a full disk.
void writeToFullDevice(size_t bytes)
{
    WrittenFile file(u"/dev/full"_s);
    // A short text may stay in a buffer and fail only in finish(), so the cases accept an error
    // from either call.
    file.write(std::string(bytes, 'x'));
    file.finish();
}

// The sizes 10 bytes and 3 << 20 = 3,145,728 bytes cover a small piece and a large one. The last
// case opens a name below the work file, and "Not a directory" is the answer because that file
// already exists as a plain file.
INSTANTIATE_TEST_SUITE_P(PrivateFolder, WriteFailureCases,
    testing::Values(WriteFailureCase { "fullDisk", [](const QString &) { writeToFullDevice(10); },
                        "No space left on device" },
        WriteFailureCase { "fullDiskLargePiece",
            [](const QString &) { writeToFullDevice(size_t(3) << 20); },
            "No space left on device" },
        WriteFailureCase { "fullDiskWorkbook",
            [](const QString &path) {
                OutputWorkbook workbook;
                OutputSheet &sheet = workbook.sheet(u"Data"_s);
                sheet.beginRow();
                sheet.addCell(SpreadsheetCell::text(u"cell"_s));
                // Only the target is the full device; the folder passed last is the real one that
                // holds the work file.
                writeXlsxFile(workbook, u"/dev/full"_s, QFileInfo(path).path());
            },
            "No space left on device" },
        WriteFailureCase { "stoppedPartWay",
            [](const QString &path) {
                // The header's 8 bytes and 10,000 more make 10,008, well past 4,096, so the write
                // stops with part of the file on disk. The limit is declared before the file and
                // therefore still holds while the file is closed.
                const ScopedFileSizeLimit limit(4096);
                WrittenFile file(path);
                file.write("header\r\n");
                file.write(std::string(10'000, 'x'));
                file.finish();
            },
            "File too large" },
        WriteFailureCase { "cannotOpen",
            [](const QString &path) { WrittenFile file(path + u"/inside"_s); },
            "Not a directory" }),
    [](const auto &info) { return info.param.name; });

} // namespace
