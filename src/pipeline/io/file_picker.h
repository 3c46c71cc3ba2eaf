#pragma once

#include "pipeline/io/byte_stream.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace plenwick {

// One chosen file: its name (without the folder; "" when the platform reports none) and its
// content as a read stream.
struct PickedFile {
    QString name;
    std::unique_ptr<ByteStream> stream;
};

// The file and folder dialogs the pages ask for, as the service bundle holds them: the
// screens implement them over the platform's dialogs, tests script them. Each completes with
// the choice, or none when the dialog was cancelled or went away; nothing blocks while it is
// open. `context` is the asking page, whose window the dialog stands over.
class FilePicker {
public:
    virtual ~FilePicker();

    // extensions without the dot ("csv", "xlsx"), matched exactly, case included; empty
    // allows every file.
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(
        QObject *context, QStringList extensions)
        = 0;
    // The chosen folder's path.
    virtual QCoro::Task<std::optional<QString>> pickFolder(QObject *context) = 0;
};

} // namespace plenwick
