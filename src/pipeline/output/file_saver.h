#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plenwick {

// A file's content as a stream of byte chunks.
using ByteChunks = std::vector<QByteArray>;

// One output file of a run, written only when asked. The writers that make it set
// `processor` and `getStream` once; both read what the saver captured when it was made,
// never the run's table. A saver refers to itself from its processor, so it stays where it
// was made: it is shared, not copied.
class FileSaver {
public:
    explicit FileSaver(QString extension) : m_extension(std::move(extension)) {}
    FileSaver(const FileSaver &) = delete;
    FileSaver &operator=(const FileSaver &) = delete;

    // Writes the file into the output folder, then sets xfile. Throws on file-system errors.
    std::function<QCoro::Task<void>()> processor;
    // The file's content, computed anew at each call; never touches the output folder's
    // files (an encoder that needs a file uses a private temporary one). Throws
    // OutputError when the content cannot be made.
    std::function<ByteChunks()> getStream;
    // The written file's path, set by the processor.
    std::optional<QString> xfile;

    bool processed() const { return m_processed; }
    // "csv", "json" or "xlsx".
    const QString &extension() const { return m_extension; }

    // Runs the processor unless it has completed before and its file is still there. A
    // processor that fails leaves the saver unprocessed, so that the next call tries again.
    QCoro::Task<void> process();

    // The chunks of getStream joined, for readers that want one buffer.
    QByteArray content() const;

private:
    bool m_processed = false;
    QString m_extension;
};

using FileSaverPtr = std::shared_ptr<FileSaver>;

// Receives each output file of a run: its file name (with extension) and its saver.
using OnFile = std::function<void(const QString &fileName, FileSaverPtr saver)>;

} // namespace plenwick
