// A file handed over whole (to the workbook and JSON loaders) is read off the calling thread,
// on several threads at once, and comes back exactly, whatever the block size and thread
// count; a file that cannot be opened says so on the first read.
#include "pipeline/io/byte_stream.h"
#include "pipeline/io/processor_error.h"
#include "platform/parallel_ranges.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('0' + (i * 5 + i / 11) % 64);
    return bytes;
}

TEST(FileStream, AWholeFileIsReadOffThisThreadAndComesBackExactly)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"data.bin"_s);
    for (const qsizetype size : { 0, 1, 4095, 100'000 }) {
        const QByteArray bytes = patterned(size);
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
                QCoro::Task<std::optional<QByteArray>> first = stream->next();
                // The read waits for a worker, so the window's thread is not held meanwhile.
                EXPECT_FALSE(first.isReady());
                const std::optional<QByteArray> chunk = runTask(std::move(first));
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
