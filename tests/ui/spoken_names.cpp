#include "ui/spoken_names.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

namespace plenwick::test {

namespace {

bool isControl(const QWidget *widget)
{
    if (qobject_cast<const QAbstractButton *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget))
        return true;
    if (!qobject_cast<const QLineEdit *>(widget))
        return false;
    // The line inside a spin box or a combo box is spoken as that box.
    const QWidget *parent = widget->parentWidget();
    return !qobject_cast<const QAbstractSpinBox *>(parent)
        && !qobject_cast<const QComboBox *>(parent);
}

} // namespace

bool speaksAName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return false;
    const QString name = accessible->text(QAccessible::Name);
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

QStringList unnamedControls(QWidget *root)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    QStringList unnamed;
    for (QWidget *widget : widgets) {
        if (!widget->isVisible() || !widget->isEnabled() || !isControl(widget))
            continue;
        if (!speaksAName(widget)) {
            unnamed.append(QStringLiteral("%1 (%2)").arg(
                widget->objectName(), QString::fromLatin1(widget->metaObject()->className())));
        }
    }
    return unnamed;
}

} // namespace plenwick::test
