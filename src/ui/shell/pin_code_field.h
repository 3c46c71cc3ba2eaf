#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QLineEdit;

namespace plenwick {

// The code field of the verification dialog: six cells that take one digit each, with the
// number keyboard. Typing a digit moves on to the next cell, Backspace in an empty cell goes
// back and clears the one before, and pasting several digits fills the cells from there.
class PinCodeField : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
public:
    static constexpr int cellCount = 6;

    explicit PinCodeField(QWidget *parent = nullptr);

    // The digits of the cells in order; a cell left empty adds nothing.
    QString code() const;
    QLineEdit *cell(int index) const { return m_cells[index]; }

Q_SIGNALS:
    void codeChanged(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void edited(int index, const QString &text);

    std::vector<QLineEdit *> m_cells;
    bool m_spreading = false;
};

} // namespace plenwick
