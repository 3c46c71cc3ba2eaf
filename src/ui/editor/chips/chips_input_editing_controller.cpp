/*
 * Holds a field's text and selection as one value and signals changed() only when that value
 * differs; setText and setSelection both go through setValue, while the cells change apart from
 * it, through spansChanged().
 */
#include "ui/editor/chips/chips_input_editing_controller.h"

#include <algorithm>

namespace plenwick {

ChipsInputEditingController::ChipsInputEditingController(
    QString text, std::shared_ptr<ChipSpans> spans, QObject *parent) :
    QObject(parent),
    m_initialText(text), m_text(std::move(text)),
    m_spans(spans ? std::move(spans) : std::make_shared<ChipSpans>())
{
}

void ChipsInputEditingController::setValue(QString text, int base, int extent)
{
    const int size = int(text.size());
    base = std::clamp(base, 0, size);
    extent = std::clamp(extent, 0, size);
    // Ends a sync loop: a field writing back the value it was just given causes no second signal.
    if (text == m_text && base == m_base && extent == m_extent)
        return;
    m_text = std::move(text);
    m_base = base;
    m_extent = extent;
    Q_EMIT changed();
}

void ChipsInputEditingController::setText(QString text)
{
    // Read before text is moved from.
    const int size = int(text.size());
    setValue(std::move(text), std::min(m_base, size), std::min(m_extent, size));
}

void ChipsInputEditingController::setSelection(int base, int extent)
{
    setValue(m_text, base, extent);
}

void ChipsInputEditingController::setSpans(ChipSpans spans)
{
    *m_spans = std::move(spans);
    Q_EMIT spansChanged();
}

std::unique_ptr<ChipsInputEditingController> ChipsInputEditingController::clone() const
{
    // The new controller starts at the initial text with its selection at 0, not at the current
    // text.
    auto copy = std::make_unique<ChipsInputEditingController>(m_initialText, m_spans);
    return copy;
}

} // namespace plenwick
