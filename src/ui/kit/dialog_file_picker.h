#pragma once

#include "pipeline/io/file_picker.h"

namespace plenwick {

// The platform's file and folder dialogs, opened over the asking page's window.
class DialogFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(
        QObject *context, QStringList extensions) override;
    QCoro::Task<std::optional<QString>> pickFolder(QObject *context) override;
};

} // namespace plenwick
