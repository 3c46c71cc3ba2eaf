// Two programs of the same user side by side: each keeps its output files in a folder of its
// own, which neither the other's start nor the other's "Done" touches, and a start removes
// the folders of programs that are gone. The other program is this suite's program started
// again (OutputFolderHolder).
#include "output_folder_fixture.h"
#include "output_folder_holder.h"
#include "pipeline/output/output_error.h"
#include "pipeline/output/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace plenwick::own_output_folder_test {

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QString writeOwn(const QString &name, const QByteArray &content)
{
    return writeIntoOutputFolder(name, [&](const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            throw OutputError(u"cannot write"_s);
    });
}

// The id of a process that ran and is gone.
qint64 goneProcessId()
{
    QProcess process;
    process.start(u"/bin/true"_s, {});
    EXPECT_TRUE(process.waitForStarted(10'000));
    const qint64 pid = process.processId();
    EXPECT_TRUE(process.waitForFinished(10'000));
    EXPECT_GT(pid, 0);
    return pid;
}

} // namespace

TEST(OwnOutputFolder, NamedByTheProcessAndARandomPartWithItsLockInside)
{
    test::ScopedOutputBases bases;
    const QString folder = outputFolder();
    const QString name = QFileInfo(folder).fileName();
    EXPECT_TRUE(QRegularExpression(u"^%1-[0-9a-f]{8}$"_s.arg(::getpid())).match(name).hasMatch())
        << name.toStdString();
    EXPECT_TRUE(QFileInfo(folder + u"/.lock"_s).isFile());
    // Deleted under it, it is made anew.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const QString again = outputFolder();
    EXPECT_NE(again, folder);
    EXPECT_TRUE(QFileInfo(again + u"/.lock"_s).isFile());
}

// What one of the two programs does while both have a file in their folders.
struct SideBySideCase {
    const char *name;
    std::function<void(test::OutputFolderHolder &other)> act;
    bool ownStays;
    bool otherStays;
};

void PrintTo(const SideBySideCase &c, std::ostream *os)
{
    *os << c.name;
}

class SideBySide : public testing::TestWithParam<SideBySideCase> {};

TEST_P(SideBySide, NeitherTouchesTheOthersFiles)
{
    test::ScopedOutputBases bases;
    const QString own = writeOwn(u"mine.csv"_s, "mine\r\n");
    test::OutputFolderHolder other(u"mine.csv"_s, "theirs\r\n");
    ASSERT_FALSE(other.filePath().isEmpty());
    EXPECT_EQ(QFileInfo(other.folder()).path(), bases.sharedOutput());
    EXPECT_NE(other.folder(), QFileInfo(own).path());

    GetParam().act(other);

    EXPECT_EQ(QFileInfo::exists(own), GetParam().ownStays);
    EXPECT_EQ(QFileInfo::exists(other.filePath()), GetParam().otherStays);
    if (GetParam().ownStays) {
        EXPECT_EQ(contentOf(own), "mine\r\n");
    }
    if (GetParam().otherStays) {
        EXPECT_EQ(contentOf(other.filePath()), "theirs\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(OwnOutputFolder, SideBySide,
    testing::Values(
        SideBySideCase { "thisStarts", [](auto &) { removeStaleOutputFolders(); }, true, true },
        SideBySideCase {
            "otherStarts", [](auto &other) { ASSERT_TRUE(other.startUp()); }, true, true },
        SideBySideCase { "thisIsDone", [](auto &) { removeOwnOutputFolder(); }, false, true },
        SideBySideCase {
            "otherIsDone", [](auto &other) { ASSERT_TRUE(other.done()); }, true, false },
        SideBySideCase { "bothStartThenBothAreDone",
            [](auto &other) {
                removeStaleOutputFolders();
                ASSERT_TRUE(other.startUp());
                removeOwnOutputFolder();
                ASSERT_TRUE(other.done());
            },
            false, false }),
    [](const auto &info) { return std::string(info.param.name); });

// A program with a folder that ended, and the start of another after it.
struct GoneCase {
    const char *name;
    std::function<void(test::OutputFolderHolder &other)> end;
};

void PrintTo(const GoneCase &c, std::ostream *os)
{
    *os << c.name;
}

class GoneProgram : public testing::TestWithParam<GoneCase> {};

TEST_P(GoneProgram, ItsFolderIsRemovedAtTheNextStart)
{
    test::ScopedOutputBases bases;
    test::OutputFolderHolder other(u"left.csv"_s, "left\r\n");
    ASSERT_FALSE(other.filePath().isEmpty());
    // Its start, before the end, leaves it.
    removeStaleOutputFolders();
    ASSERT_TRUE(QFileInfo::exists(other.filePath()));

    GetParam().end(other);
    EXPECT_TRUE(QFileInfo::exists(other.filePath())) << "no shutdown step removes it";
    removeStaleOutputFolders();
    EXPECT_FALSE(QFileInfo::exists(other.folder()));
    EXPECT_TRUE(QFileInfo(bases.sharedOutput()).isDir());
}

INSTANTIATE_TEST_SUITE_P(OwnOutputFolder, GoneProgram,
    testing::Values(GoneCase { "ended", [](auto &other) { other.quit(); } },
        GoneCase { "killed", [](auto &other) { other.kill(); } }),
    [](const auto &info) { return std::string(info.param.name); });

// Entries of the shared folder made by hand, as a program leaves them at each step of its
// life, or as an earlier version left them.
struct LeftCase {
    const char *name;
    // Makes the entry in the shared folder; returns its path.
    std::function<QString(const QString &shared, const QString &elsewhere)> make;
    bool stays;
};

void PrintTo(const LeftCase &c, std::ostream *os)
{
    *os << c.name;
}

class LeftEntries : public testing::TestWithParam<LeftCase> {};

TEST_P(LeftEntries, StartRemovesWhatNoRunningProgramHolds)
{
    test::ScopedOutputBases bases;
    const QString shared = privateFolderUnder(bases.temp());
    const QString elsewhere = bases.root() + u"/elsewhere"_s;
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    test::writeTestFile(elsewhere + u"/keep.txt"_s, "keep");
    const QString entry = GetParam().make(shared, elsewhere);
    const QString own = writeOwn(u"own.csv"_s, "own");

    EXPECT_NO_THROW(removeStaleOutputFolders());

    const QFileInfo left(entry);
    EXPECT_EQ(left.exists() || left.isSymLink(), GetParam().stays);
    EXPECT_EQ(contentOf(own), "own");
    EXPECT_EQ(contentOf(elsewhere + u"/keep.txt"_s), "keep");
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { u"keep.txt"_s });
}

// The folder of a program with the process id `pid`, holding a file, a nested folder and
// links out of it, and its lock file when asked.
QString programFolder(
    const QString &shared, const QString &elsewhere, qint64 pid, bool withLock = true)
{
    const QString path = shared + u"/%1-0000abcd"_s.arg(pid);
    EXPECT_TRUE(QDir().mkpath(path + u"/nested/deeper"_s));
    test::writeTestFile(path + u"/out.csv"_s, "a");
    test::writeTestFile(path + u"/nested/deeper/x.json"_s, "[]");
    test::makeTestLink(elsewhere, path + u"/linkedFolder"_s);
    test::makeTestLink(elsewhere + u"/keep.txt"_s, path + u"/nested/linkedFile"_s);
    if (withLock)
        test::writeTestFile(path + u"/.lock"_s, "");
    return path;
}

// Process 1 runs in every process namespace.
constexpr qint64 runningId = 1;

INSTANTIATE_TEST_SUITE_P(OwnOutputFolder, LeftEntries,
    testing::Values(
        // A lock nobody holds: its program is gone, though a running process has its id now.
        LeftCase { "unheldLock",
            [](auto &shared, auto &elsewhere) {
                return programFolder(shared, elsewhere, runningId);
            },
            false },
        // No lock yet, and its process runs: it is being made.
        LeftCase { "noLockYet",
            [](auto &shared, auto &elsewhere) {
                return programFolder(shared, elsewhere, runningId, false);
            },
            true },
        // No lock, and its process is gone: it ended while making it.
        LeftCase { "noLockAndGone",
            [](auto &shared, auto &elsewhere) {
                return programFolder(shared, elsewhere, goneProcessId(), false);
            },
            false },
        // A lock that is a link: no program makes one.
        LeftCase { "linkedLock",
            [](auto &shared, auto &elsewhere) {
                const QString path = programFolder(shared, elsewhere, runningId, false);
                test::makeTestLink(elsewhere + u"/keep.txt"_s, path + u"/.lock"_s);
                return path;
            },
            false },
        // A folder no program named.
        LeftCase { "unnamedFolder",
            [](auto &shared, auto &) {
                EXPECT_TRUE(QDir(shared).mkdir(u"other"_s));
                return shared + u"/other"_s;
            },
            false },
        // Loose files of an earlier version, and links.
        LeftCase { "looseFile",
            [](auto &shared, auto &) {
                test::writeTestFile(shared + u"/old.csv"_s, "x");
                return shared + u"/old.csv"_s;
            },
            false },
        LeftCase { "link",
            [](auto &shared, auto &elsewhere) {
                test::makeTestLink(elsewhere, shared + u"/1-0000abcd"_s);
                return shared + u"/1-0000abcd"_s;
            },
            false }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace plenwick::own_output_folder_test
