/*
 * Keeps a field's text and its mode in step: typing derives the mode from the first character,
 * while a save from the editor sets formula mode whatever the text.
 */
#include "ui/models/text_with_formula_state.h"

namespace plenwick {

QString TextWithFormulaState::shownText() const
{
    if (m_formula && m_value.startsWith(u'='))
        return m_value.mid(1);
    return m_value;
}

bool TextWithFormulaState::setTyped(const QString &text)
{
    m_value = text;
    m_formula = text.startsWith(u'=');
    return m_formula;
}

void TextWithFormulaState::setSaved(const QString &formula)
{
    m_value = formula;
    m_formula = true;
}

void TextWithFormulaState::clear()
{
    m_value.clear();
    m_formula = false;
}

} // namespace plenwick
