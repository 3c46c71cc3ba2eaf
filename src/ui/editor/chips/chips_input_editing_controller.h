#pragma once

#include "ui/models/char_block.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace plenwick {

using ChipSpans = std::vector<CharBlock>;

// The text behind a chip field: the owner's text (a placeholder code per chip), its
// selection, the text it was made with, and the cells the owner lays over it before every
// redraw. The field never draws the text itself, only the cells.
class ChipsInputEditingController : public QObject {
    Q_OBJECT
public:
    explicit ChipsInputEditingController(
        QString text, std::shared_ptr<ChipSpans> spans = {}, QObject *parent = nullptr);

    const QString &initialText() const { return m_initialText; }
    void setInitialText(QString text) { m_initialText = std::move(text); }
    const QString &text() const { return m_text; }
    // The selection's base (the anchor) and extent (the cursor's end).
    int base() const { return m_base; }
    int extent() const { return m_extent; }

    // Sets text and selection in one step and notifies once, when anything differs.
    void setValue(QString text, int base, int extent);
    void setText(QString text);
    void setSelection(int base, int extent);

    const std::shared_ptr<ChipSpans> &spans() const { return m_spans; }
    // Replaces the cells (in the shared list) and asks the field to redraw.
    void setSpans(ChipSpans spans);

    // A new controller with the same initial text and the same cell list (not a copy).
    std::unique_ptr<ChipsInputEditingController> clone() const;

Q_SIGNALS:
    // A text change or a mere move of the selection.
    void changed();
    void spansChanged();

private:
    QString m_initialText;
    QString m_text;
    int m_base = 0;
    int m_extent = 0;
    std::shared_ptr<ChipSpans> m_spans;
};

} // namespace plenwick
