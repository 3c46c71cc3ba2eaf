#pragma once

#include <QString>

namespace plenwick {

// The value of a field that holds a plain text or a formula ("=" first). In formula mode the
// field shows the value without its "=", read-only; only a first "=" is dropped, so a
// formula value that lacks it shows whole and loses nothing.
class TextWithFormulaState {
public:
    TextWithFormulaState(QString value, bool isFormula) :
        m_value(std::move(value)), m_formula(isFormula)
    {
    }

    const QString &value() const { return m_value; }
    bool isFormula() const { return m_formula; }
    // What the field shows.
    QString shownText() const;
    // What the formula editor opens on: the formula without its "=".
    QString formulaText() const { return shownText(); }

    // A typed text: the mode follows a leading "="; true when the editor should open.
    bool setTyped(const QString &text);
    // The formula editor saved (with "=").
    void setSaved(const QString &formula);
    void clear();

private:
    QString m_value;
    bool m_formula;
};

} // namespace plenwick
