#pragma once

#include "pipeline/model/stage_context.h"
#include "ui/models/column_aware_encoder.h"

#include <QPointer>
#include <QWidget>
#include <optional>

namespace plenwick {

class ChipTextField;
class ChipsInputEditingController;

// A free text with column and variable chips (key "column_aware_input"), over an encoder the
// owner keeps and turns back with toRawText when it saves. Typing "@" opens a picker of the
// context's columns and variables; the pick replaces the "@" by its chip. The text loads into
// the encoder when the field is first shown, so a field never shown leaves it as stored. A
// stored text with more than 40 referenced ids opens read-only.
class ColumnAwareTextField : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool pickerOpen READ isPickerOpen)
public:
    struct Options {
        std::optional<int> minLines; // none: fills the parent
        bool autofocus = false;
        QString hint; // put before the fixed hint
        ChipsInputEditingController *controller = nullptr; // none: the field's own
    };

    ColumnAwareTextField(StageContext ctx, ColumnAwareEncoderPtr encoder, Options options,
        QWidget *parent = nullptr);
    ~ColumnAwareTextField() override;

    ChipTextField *field() const { return m_field; }
    ChipsInputEditingController *controller() const { return m_controller; }
    const ColumnAwareEncoderPtr &encoder() const { return m_encoder; }
    bool isPickerOpen() const { return m_pickerOpen; }
    static QString hintFor(const QString &hint);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void textListener();
    void redraw();
    void openPicker();
    void pickReference(const QString &id, bool isVar);
    void openChip(int position);

    StageContext m_ctx;
    ColumnAwareEncoderPtr m_encoder;
    Options m_options;
    QPointer<ChipsInputEditingController> m_controller;
    ChipTextField *m_field = nullptr;
    bool m_loaded = false;
    bool m_pickerOpen = false;
    QPointer<QWidget> m_picker;
};

} // namespace plenwick
