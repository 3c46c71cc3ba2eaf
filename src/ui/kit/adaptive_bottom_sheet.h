#pragma once

#include "ui/kit/form_save.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class QWidget;

namespace plenwick {

// Re-reads what the form shows and whether Save is enabled.
using Refresh = std::function<void()>;
// Makes the form's content; context is a widget inside the form (for nested pushes).
using SheetBuilder = std::function<QWidget *(QWidget *context, const Refresh &refresh)>;
using SheetSave = std::function<QCoro::Task<SaveResult>(QWidget *context, const Refresh &refresh)>;

struct SheetOptions {
    int bsheetmaxHeight = -1; // bottom sheet: greatest height, -1: none
    QString cancelText = QStringLiteral("Cancel"); // "" hides Cancel
    bool expand = true; // bottom sheet: the content takes the full height
    bool isScrollControlled = false; // bottom sheet: may grow to the full height
    int maxHeight = 800; // dialog: greatest content height
    std::function<void()> onCancel;
    SheetSave onSave;
    std::function<bool()> savable; // none: always savable
    QString saveText = QStringLiteral("Save"); // "" hides Save
    bool showDragHandle = false;
    bool showHeader = true;
    int width = 300; // dialog: exact content width
};

// A form as a dialog (wide) or a bottom sheet (narrow), with Cancel and Save. Completes when
// the form closes, however it closes, and answers nothing: callers learn what happened from
// their own callbacks. Save awaits onSave and closes, unless onSave answers stayOpen or throws.
// Tapping outside or dragging the sheet down calls neither onSave nor onCancel.
QCoro::Task<void> showAdaptiveBottomSheet(
    SheetBuilder builder, QWidget *context, bool wide, SheetOptions options = {});

} // namespace plenwick
