#pragma once

#include "pipeline/model/pipeline_stage.h"
#include "ui/editor/editor_test_support.h"
#include "ui/editor/stage_config_widget.h"
#include "ui/kit/navigator.h"
#include "ui/ui_test_support.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QPushButton;

namespace plenwick::test {

// The stage settings page of one stage, in a navigator of its own over the editor's test
// table, driven by control keys; saves are recorded.
class StageKindPage {
public:
    void open(const PipelineStage *stage, StageSettingsMode mode, bool wide);
    QWidget *top() const { return navigator->topContent(); }
    // Clicks the control called key, the top route first.
    void press(const QString &key);
    // A page action by its label: the wide row's button, or the narrow "+" (and its sheet).
    void action(const QString &label);
    // Picks a column of the editor's table by name in the selector called key.
    void chooseColumn(const QString &key, const QString &name);
    // Chooses the entry at index of the drop-down field called key.
    void chooseIn(const QString &key, int index);
    // Types into the text field called key, after clearing it when asked.
    void typeInto(const QString &key, const QString &text, bool clear = false);
    bool shown(const QString &key) const;
    QPushButton *pageSave() const;
    // The Save button of the sheet on top.
    QPushButton *sheetSave() const;

    EditorTable table;
    std::unique_ptr<Navigator> navigator;
    std::shared_ptr<Outcome> outcome;
    StageConfigWidget *page = nullptr;
    std::vector<PipelineStage> saved;
    bool wide = true;
};

} // namespace plenwick::test
