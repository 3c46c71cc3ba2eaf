#pragma once

#include "ui/editor/chips/chip_text_field.h"

namespace plenwick {

// The formula editor's field (key "formula_input"): one to six lines, focused when shown.
class ChipsInput : public ChipTextField {
    Q_OBJECT
public:
    ChipsInput(
        ChipsInputEditingController *controller, ChipFieldHooks hooks, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_focused = false;
};

} // namespace plenwick
