#include "pipeline/output/file_saver.h"

#include <QFileInfo>

namespace plenwick {

QCoro::Task<void> FileSaver::process()
{
    // Another instance's "Done" or start-up may have removed the folder since: write again.
    const bool vanished = xfile && !QFileInfo::exists(*xfile);
    if (m_processed && !vanished)
        co_return;
    m_processed = false;
    co_await processor();
    m_processed = true;
}

QByteArray FileSaver::content() const
{
    ByteChunks chunks = getStream();
    if (chunks.size() == 1)
        return std::move(chunks.front());
    QByteArray joined;
    qsizetype size = 0;
    for (const QByteArray &chunk : chunks)
        size += chunk.size();
    joined.reserve(size);
    for (const QByteArray &chunk : chunks)
        joined += chunk;
    return joined;
}

} // namespace plenwick
