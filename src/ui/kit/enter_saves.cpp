#include "ui/kit/enter_saves.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace plenwick {

namespace {

bool isSingleLineField(const QWidget *widget)
{
    if (qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    const auto *line = qobject_cast<const QLineEdit *>(widget);
    return line && !line->isReadOnly();
}

} // namespace

bool pressSaveOnEnter(const QKeyEvent *event, const QWidget *form, QPushButton *save)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // The form's own focus child: the key came to the form from there.
    const QWidget *focused = form->focusWidget();
    if (!save || !save->isEnabled() || !save->isVisible() || !focused
        || !isSingleLineField(focused))
        return false;
    save->click();
    return true;
}

} // namespace plenwick
