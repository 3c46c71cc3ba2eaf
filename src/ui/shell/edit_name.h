#pragma once

#include "ui/kit/form_save.h"
#include "ui/models/name_sheet_model.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class QWidget;

namespace plenwick {

class ServicePack;

inline constexpr int pipelineNameMaxLength = 50;
inline constexpr int pipelineDescriptionMaxLength = 600;

// Receives (name, description, isShareImport); may be asynchronous.
using NameSave
    = std::function<QCoro::Task<SaveResult>(QString name, QString description, bool isShareImport)>;

// What the name sheet opens with: its layout, the current name and description, and
// whether the pipeline is new.
struct EditNameOptions {
    bool wide = false;
    QString name;
    QString description;
    bool isNew = false;
};

// The name sheet of a new or renamed pipeline: "Name" (key "pipeline_name_input", at most
// 50 characters) and "Description" (key "pipeline_desc_input", 1 to 6 lines, at most 600),
// Save enabled while the name is not empty; Save awaits onSave(name, description, false)
// and closes the sheet unless that answers stayOpen.
// For a new pipeline while signed in, a name that is a share code copies the shared
// pipeline at once (PipelineService::createFromShare), calls onSave("", "", true) without
// waiting and closes the sheet. Completes when the sheet closes, however it closes.
QCoro::Task<void> editName(
    QWidget *context, ServicePack &servicePack, EditNameOptions start, NameSave onSave);

} // namespace plenwick
