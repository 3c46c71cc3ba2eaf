/*
 * Spreads typed or pasted digits over a row of line edits and reports the joined text. Text
 * changes reach edited() through a signal, while focus and Backspace go through eventFilter(); an
 * edit by either path emits codeChanged with the result of code(). Both share m_spreading: while
 * it is set, the field's own writes to the cells do not come back as new input.
 */
#include "ui/shell/pin_code_field.h"

#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int cellWidth = 40;
constexpr int cellHeight = 48;

QString cellStyle()
{
    const ColorScheme &scheme = currentColorScheme();
    // The first arg() call fills %1 to %3 in one pass, so the second one, with the radius, takes
    // the lowest marker left, %4.
    return u"QLineEdit { border: 1px solid %1; border-radius: %4px; background: transparent; "
           "color: %2; }"
           "QLineEdit:focus { border: 2px solid %3; }"_s
               .arg(QColor::fromRgba(scheme.outline).name(),
                   QColor::fromRgba(scheme.onSurface).name(),
                   QColor::fromRgba(scheme.primary).name())
               .arg(inputFrameRadius);
}

} // namespace

PinCodeField::PinCodeField(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"code_input"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Digits only; more than one arrives only by pasting, and is spread over the cells.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), this);
    for (int i = 0; i < cellCount; ++i) {
        auto *cell = new QLineEdit(this);
        cell->setObjectName(u"code_cell_%1"_s.arg(i));
        cell->setAccessibleName(u"Verification code digit %1 of %2"_s.arg(i + 1).arg(cellCount));
        cell->setValidator(digits);
        cell->setMaxLength(cellCount);
        cell->setAlignment(Qt::AlignCenter);
        cell->setInputMethodHints(Qt::ImhDigitsOnly);
        cell->setFixedSize(cellWidth, cellHeight);
        QFont font = cell->font();
        font.setPixelSize(22);
        cell->setFont(font);
        cell->installEventFilter(this);
        cell->setStyleSheet(cellStyle());
        // Any change but the field's own spreading of digits: typed, pasted, or put in by
        // assistive tools.
        connect(cell, &QLineEdit::textChanged, this, [this, i](const QString &text) {
            if (!m_spreading)
                edited(i, text);
        });
        m_cells.push_back(cell);
        row->addWidget(cell);
    }
    setFocusProxy(m_cells.front());
}

QString PinCodeField::code() const
{
    QString code;
    for (QLineEdit *cell : m_cells)
        code += cell->text();
    return code;
}

void PinCodeField::edited(int index, const QString &text)
{
    // One digit stays in its cell; several (a paste) fill this cell and the ones after it.
    const QScopedValueRollback spreading(m_spreading, true);
    // Counting from 0, pasting 123 into cell 4 puts 1 in cell 4 and 2 in cell 5, drops the 3 and
    // leaves the focus on cell 5. Typing 7 in cell 1 moves the focus to cell 2.
    int next = index;
    for (QChar digit : text) {
        if (next >= cellCount)
            break;
        m_cells[next]->setText(QString(digit));
        ++next;
    }
    if (text.isEmpty())
        m_cells[index]->clear();
    if (!text.isEmpty())
        m_cells[std::min(next, cellCount - 1)]->setFocus();
    Q_EMIT codeChanged(code());
}

bool PinCodeField::eventFilter(QObject *watched, QEvent *event)
{
    auto *cell = qobject_cast<QLineEdit *>(watched);
    if (!cell)
        return QWidget::eventFilter(watched, event);
    // The filter is installed before the cell is added to m_cells, so an early event finds no
    // match and index is past the end. Only the key branch below uses it.
    const int index = int(std::find(m_cells.begin(), m_cells.end(), cell) - m_cells.begin());
    if (event->type() == QEvent::FocusIn) {
        // A digit typed into a filled cell replaces it.
        QTimer::singleShot(0, cell, [cell] {
            // The wait lets the mouse press that gave the focus place its cursor first, which
            // would undo a selection made at once. The focus may have moved on by then, so it is
            // checked again.
            if (cell->hasFocus())
                cell->selectAll();
        });
    } else if (event->type() == QEvent::FocusOut) {
        cell->deselect();
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Backspace && cell->text().isEmpty() && index > 0) {
            QLineEdit *previous = m_cells[index - 1];
            {
                // Without the guard, clear() would run edited() and codeChanged would go out
                // twice.
                const QScopedValueRollback spreading(m_spreading, true);
                previous->clear();
            }
            previous->setFocus();
            Q_EMIT codeChanged(code());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace plenwick
