// A file handed over whole (to the workbook and JSON loaders) is read off the calling thread,
// on several threads at once, and comes back exactly, whatever the block size and thread
// count; a pipe's bytes come as they are written; a file that cannot be opened says so on
// the first read.
#include "pipeline/io/byte_stream.h"
#include "pipeline/io/processor_error.h"
#include "platform/parallel_ranges.h"
#include "support/patterned_bytes.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

TEST(FileStream, AWholeFileComesBackExactly)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"data.bin"_s);
    for (const qsizetype size : { 0, 1, 4095, 100'000 }) {
        const QByteArray bytes = patternedBytes(size);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        for (const int threads : { 1, 8 }) {
            for (const qsizetype block : { qsizetype(7), qsizetype(4096), qsizetype(1) << 20 }) {
                SCOPED_TRACE(testing::Message()
                    << "size " << size << ", threads " << threads << ", block " << block);
                const ParallelismOverride parallelism(threads);
                std::unique_ptr<ByteStream> stream = ByteStream::fromFile(path, block);
                const std::optional<QByteArray> chunk = runTask(stream->next());
                if (size == 0) {
                    EXPECT_FALSE(chunk.has_value());
                    continue;
                }
                ASSERT_TRUE(chunk.has_value());
                EXPECT_EQ(*chunk, bytes);
                EXPECT_FALSE(runTask(stream->next()).has_value());
            }
        }
    }
}

// A pipe with no writer yet holds its reader in opening it: were the read on this thread, the
// call would not return, and nothing could write.
TEST(FileStream, TheReadWaitsOnAWorkerNotOnThisThread)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"pipe"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    std::unique_ptr<ByteStream> stream = ByteStream::fromFile(path);
    QCoro::Task<std::optional<QByteArray>> reading = stream->next();
    EXPECT_FALSE(reading.isReady());
    QFile writer(path);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    writer.write("a,b\n1,2\n");
    writer.close();
    EXPECT_EQ(runTask(std::move(reading)), std::optional<QByteArray>("a,b\n1,2\n"));
}

TEST(FileStream, AFileThatCannotBeOpenedFailsTheFirstRead)
{
    QTemporaryDir folder;
    std::unique_ptr<ByteStream> stream = ByteStream::fromFile(folder.filePath(u"missing"_s));
    try {
        runTask(stream->next());
        FAIL() << "the read succeeded";
    } catch (const ProcessorError &error) {
        EXPECT_TRUE(error.text().startsWith(u"cannot open the file: "_s))
            << error.text().toStdString();
    }
}

} // namespace
