/*
 * Starts the test program a second time as a process that owns an output folder, and talks to it
 * over its standard streams. The constructor passes the file name and content through the
 * environment and waits for the first answer. After that each command line gets one answer line,
 * which keeps tell() and the holder in step. Closing the holder's input ends its loop and lets it
 * finish by itself.
 */
#include "output_folder_holder.h"

#include "pipeline/output/private_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

using namespace Qt::StringLiterals;

namespace plenwick::test {

namespace holder {

constexpr char fileVariable[] = "PLENWICK_TEST_HOLDER_FILE";
constexpr char contentVariable[] = "PLENWICK_TEST_HOLDER_CONTENT";
// Limits each single wait, not the whole life of the holder.
constexpr int waitMs = 30'000;

// Every answer of the holder is one line starting with this, so that nothing else the
// test program prints is taken for one.
const QString answerMark = u"holder: "_s;

void answer(const std::string &text)
{
    // std::endl flushes. Output to a pipe is otherwise buffered, and the other side would wait for
    // an answer still held here.
    std::cout << answerMark.toStdString() << text << std::endl;
}

} // namespace holder

// The holder's side, in the started program. Disabled, so that only a holder runs it.
TEST(OutputFolderHolderSide, DISABLED_HoldsAFileInItsFolder)
{
    if (!qEnvironmentVariableIsSet(holder::fileVariable))
        GTEST_SKIP() << "runs only as a started holder";
    const QByteArray content = qgetenv(holder::contentVariable);
    try {
        const QString path = writeIntoOutputFolder(
            qEnvironmentVariable(holder::fileVariable), [&](const QString &to) {
                QFile file(to);
                if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                    throw std::runtime_error("cannot write");
            });
        holder::answer("wrote " + path.toStdString());
    } catch (const std::exception &error) {
        holder::answer(std::string("failed ") + error.what());
        return;
    }
    for (std::string command; std::getline(std::cin, command);) {
        try {
            if (command == "start")
                removeStaleOutputFolders();
            else if (command == "done")
                removeOwnOutputFolder();
            holder::answer("ok");
        } catch (const std::exception &error) {
            holder::answer(std::string("failed ") + error.what());
        }
    }
}

OutputFolderHolder::OutputFolderHolder(const QString &fileName, const QByteArray &content)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The suite may run as one share of several; the holder runs its one test.
    for (const QString &name :
        { u"GTEST_SHARD_INDEX"_s, u"GTEST_TOTAL_SHARDS"_s, u"GTEST_OUTPUT"_s, u"GTEST_FILTER"_s })
        environment.remove(name);
    environment.insert(QString::fromLatin1(holder::fileVariable), fileName);
    environment.insert(QString::fromLatin1(holder::contentVariable), QString::fromUtf8(content));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // The filter alone would not run the test, because it is disabled; the second option is needed
    // as well.
    m_process.start(QCoreApplication::applicationFilePath(),
        { u"--gtest_filter=OutputFolderHolderSide.DISABLED_HoldsAFileInItsFolder"_s,
            u"--gtest_also_run_disabled_tests"_s });
    if (!m_process.waitForStarted(holder::waitMs))
        return;
    m_processId = m_process.processId();
    const QString line = readLine();
    // The prefix has six characters, so mid(6) leaves the path.
    if (line.startsWith(u"wrote "_s))
        m_filePath = line.mid(6);
    else
        ADD_FAILURE() << "the holder answered: " << line.toStdString();
}

OutputFolderHolder::~OutputFolderHolder()
{
    // After quit() or kill() there is nothing left to wait for, and a second quit() would report a
    // failure.
    if (m_process.state() != QProcess::NotRunning)
        quit();
}

QString OutputFolderHolder::folder() const
{
    return QFileInfo(m_filePath).path();
}

QString OutputFolderHolder::readLine()
{
    for (;;) {
        // Lines already received are used up before waiting, since waitForReadyRead() returns only
        // for new data and would let a buffered answer lie.
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            if (line.startsWith(holder::answerMark))
                return line.mid(holder::answerMark.size());
        }
        // The text returned here begins with neither "wrote " nor "ok", so both callers take it
        // for a failure.
        if (m_process.state() == QProcess::NotRunning
            || !m_process.waitForReadyRead(holder::waitMs))
            return u"(ended) "_s + QString::fromUtf8(m_process.readAllStandardError());
    }
}

bool OutputFolderHolder::tell(const QByteArray &command)
{
    m_process.write(command + '\n');
    const QString line = readLine();
    EXPECT_EQ(line, u"ok"_s) << command.toStdString();
    return line == u"ok"_s;
}

void OutputFolderHolder::quit()
{
    m_process.closeWriteChannel();
    EXPECT_TRUE(m_process.waitForFinished(holder::waitMs));
    EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
}

void OutputFolderHolder::kill()
{
    // The holder gets no chance to clean up, so its folder stays as it was. The exit status is not
    // checked, because a killed process does not end normally.
    m_process.kill();
    EXPECT_TRUE(m_process.waitForFinished(holder::waitMs));
}

} // namespace plenwick::test
