#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace plenwick {

// The platform's file and folder dialogs. Each completes with the chosen path, or none when
// the dialog was cancelled; nothing blocks while it is open. Tests replace it.
class FilePicker
{
public:
    virtual ~FilePicker();

    // extensions without the dot ("csv", "xlsx"); empty allows every file.
    virtual QCoro::Task<std::optional<QString>> pickFile(QWidget *context, QStringList extensions);
    virtual QCoro::Task<std::optional<QString>> pickFolder(QWidget *context);
};

} // namespace plenwick
