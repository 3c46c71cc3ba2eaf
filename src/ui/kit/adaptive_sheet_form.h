#pragma once

#include "ui/kit/adaptive_bottom_sheet.h"

#include <QWidget>

class QPushButton;

namespace plenwick {

// The widget inside a form of showAdaptiveBottomSheet: the header or dialog buttons around
// the builder's content.
class AdaptiveSheetForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool wide READ isWide CONSTANT)
public:
    AdaptiveSheetForm(const SheetBuilder &builder, bool wide, SheetOptions options);

    bool isWide() const { return m_wide; }
    QWidget *content() const { return m_content; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    void refresh();
    QSize sizeHint() const override;

Q_SIGNALS:
    // After every refresh, for content that redraws itself then.
    void refreshed();

protected:
    // Enter in a single-line field saves.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<void> save();
    void cancel();

    bool m_wide;
    SheetOptions m_options;
    QWidget *m_content = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_saving = false;
};

} // namespace plenwick
