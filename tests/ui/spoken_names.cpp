/*
 * Compares what Qt's accessibility interfaces report with what the widgets show, so that tests can
 * tell whether a screen reader would say the same as the screen. The checks that return a string
 * list look at the given root and its descendants, skip hidden widgets and add an entry for each
 * widget at fault, so an empty list means nothing was found. The root must therefore be on screen
 * first, or there is nothing to check. Another path follows the accessible tree instead of the
 * widgets and records what each node says, parents before children.
 */
#include "ui/spoken_names.h"

#include "ui/editor/table_block.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/picture_view.h"
#include "ui/kit/progress_indicator.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/switch_button.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

namespace plenwick::test {

namespace {

// Picks the widgets that unnamedControls wants a name from. The casts accept subclasses too, so a
// check box counts as a button and a double spin box as a spin box.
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
    // A cast of a null parent gives null, so a line edit without a parent counts as a control of
    // its own.
    return !qobject_cast<const QAbstractSpinBox *>(parent)
        && !qobject_cast<const QComboBox *>(parent);
}

QString entryFor(const QWidget *widget, const QString &fault)
{
    // Passing all three texts to one arg() call fills the places in a single pass, so a "%1"
    // inside an object name is left as it is.
    return QStringLiteral("%1 (%2): %3")
        .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()), fault);
}

// A missing interface reads as empty text, so it shows up as a mismatch in the comparison rather
// than as a crash.
QString heard(QAccessibleInterface *accessible, QAccessible::Text t)
{
    return accessible ? accessible->text(t) : QString();
}

QString expectedHeard(const QString &what, const QString &expected, const QString &got)
{
    return QStringLiteral("%1 \"%2\" is heard as \"%3\"").arg(what, expected, got);
}

// What is wrong with how widget is spoken, or "" when nothing is (or it is no painted one).
QString unspokenFault(QWidget *widget)
{
    // Asked of every widget, plain containers included, before its type matters. After that the
    // first matching type decides, and only the first fault found is returned.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return QStringLiteral("no accessible interface");
    const QAccessible::Role role = accessible->role();
    const QString name = heard(accessible, QAccessible::Name);
    if (auto *label = qobject_cast<ElidedLabel *>(widget)) {
        if (role != QAccessible::StaticText)
            return QStringLiteral("a label without the static text role");
        // A label with no text sets no demand on the spoken name.
        if (!label->text().isEmpty() && name != label->text())
            return expectedHeard(QStringLiteral("the text"), label->text(), name);
        return {};
    }
    if (auto *button = qobject_cast<SwitchButton *>(widget)) {
        if (role != QAccessible::CheckBox)
            return QStringLiteral("a switch without the check box role");
        if (accessible->state().checked != button->isChecked())
            return QStringLiteral("the checked state is not told");
        return {};
    }
    if (auto *indicator = qobject_cast<ProgressIndicator *>(widget)) {
        if (role != QAccessible::ProgressBar)
            return QStringLiteral("a progress indicator without the progress bar role");
        const double value = indicator->value();
        // A negative value has no percentage, and then the spoken value must be empty. Otherwise
        // it is capped at 1 and rounded: 0.426 is expected as "43%" and 1.2 as "100%".
        const QString shown = value < 0
            ? QString()
            : QString::number(std::lround(std::min(value, 1.0) * 100)) + u'%';
        QAccessibleValueInterface *values = accessible->valueInterface();
        if (!values)
            return QStringLiteral("no value interface");
        if (heard(accessible, QAccessible::Value) != shown)
            return expectedHeard(
                QStringLiteral("the value"), shown, heard(accessible, QAccessible::Value));
        return {};
    }
    if (auto *bar = qobject_cast<SnackBar *>(widget)) {
        if (role != QAccessible::AlertMessage)
            return QStringLiteral("a snack bar without the alert role");
        if (name != bar->text())
            return expectedHeard(QStringLiteral("the message"), bar->text(), name);
        return {};
    }
    if (qobject_cast<PictureView *>(widget)) {
        // There is no shown text to compare a picture with, so any name will do.
        if (name.isEmpty())
            return QStringLiteral("a picture without a name");
        return {};
    }
    if (auto *table = qobject_cast<TableBlockView *>(widget)) {
        if (name != table->block().description())
            return expectedHeard(QStringLiteral("the picture"), table->block().description(), name);
        return {};
    }
    if (auto *dropdown = qobject_cast<OutlinedDropdown *>(widget)) {
        // The dropdown is spoken through the combo box inside it, so that box is asked for both
        // label and choice.
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(dropdown->comboBox());
        if (!dropdown->label().isEmpty() && heard(box, QAccessible::Name) != dropdown->label())
            return expectedHeard(
                QStringLiteral("the label"), dropdown->label(), heard(box, QAccessible::Name));
        if (heard(box, QAccessible::Value) != dropdown->currentText())
            return expectedHeard(QStringLiteral("the choice"), dropdown->currentText(),
                heard(box, QAccessible::Value));
        return {};
    }
    if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
        if (role != QAccessible::PageTabList)
            return QStringLiteral("a tab bar without the page tab list role");
        QStringList shown;
        QStringList spoken;
        QString selected;
        // A tab's text holds a literal ampersand doubled, while it is spoken once: "Salt &&
        // Pepper" is expected as "Salt & Pepper".
        for (int i = 0; i < tabs->count(); ++i)
            shown.append(
                QString(tabs->tabText(i)).replace(QStringLiteral("&&"), QStringLiteral("&")));
        for (int i = 0; i < accessible->childCount(); ++i) {
            QAccessibleInterface *tab = accessible->child(i);
            // The accessible children of a tab bar also include its scroll buttons. Skipping them
            // keeps the spoken names in step with the shown ones.
            if (!tab || tab->role() != QAccessible::PageTab)
                continue;
            spoken.append(tab->text(QAccessible::Name));
            if (tab->state().selected)
                selected = tab->text(QAccessible::Name);
        }
        if (spoken != shown)
            return expectedHeard(QStringLiteral("the tabs"), shown.join(u", "), spoken.join(u", "));
        // A current index of -1 means that no tab is current, so there is no selection to compare.
        if (tabs->currentIndex() >= 0 && selected != shown.value(tabs->currentIndex()))
            return expectedHeard(
                QStringLiteral("the current tab"), shown.value(tabs->currentIndex()), selected);
        return {};
    }
    return {};
}

// Roles under which a tile counts as something to press; the role alone is not enough, as
// unpressableTiles also asks for the press action.
bool isPressableRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::MenuItem:
    case QAccessible::ListItem:
    case QAccessible::PageTab:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

} // namespace

// One letter or digit anywhere in the name is enough. A name made only of signs or spaces, such as
// "...", does not count.
bool speaksAName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return false;
    const QString name = accessible->text(QAccessible::Name);
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

QStringList unspokenTexts(QWidget *root)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // findChildren leaves out the widget it is called on, so the root is added by hand.
    widgets.prepend(root);
    QStringList unspoken;
    for (QWidget *widget : widgets) {
        if (!widget->isVisible())
            continue;
        if (const QString fault = unspokenFault(widget); !fault.isEmpty())
            unspoken.append(entryFor(widget, fault));
    }
    return unspoken;
}

namespace {

// Adds the node before its children. An invisible or invalid node is dropped together with
// everything below it.
void walk(QAccessibleInterface *node, int depth, std::vector<Heard> &heard)
{
    // Deep enough for any screen here, and a stop should a tree ever loop.
    if (!node || !node->isValid() || depth > 64 || node->state().invisible)
        return;
    heard.push_back({ node->role(), node->text(QAccessible::Name), node->text(QAccessible::Value),
        node->text(QAccessible::Description) });
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), depth + 1, heard);
}

} // namespace

std::vector<Heard> heardTree(QWidget *root)
{
    std::vector<Heard> heard;
    // Without an interface for the root the walk stops at once and the result is empty.
    walk(QAccessible::queryAccessibleInterface(root), 0, heard);
    return heard;
}

QStringList unpressableTiles(QWidget *root)
{
    QList<ListTile *> tiles = root->findChildren<ListTile *>();
    if (auto *tile = qobject_cast<ListTile *>(root))
        tiles.prepend(tile);
    QStringList unpressable;
    for (ListTile *tile : tiles) {
        // A tile that shows the hand is one to press.
        if (!tile->isVisible() || !tile->isEnabled()
            || tile->cursor().shape() != Qt::PointingHandCursor)
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(tile);
        // The action is looked at only when the role is right, so a tile gets at most one entry.
        // The null check must come first, as the role is read from the same pointer.
        if (!accessible || !isPressableRole(accessible->role()))
            unpressable.append(entryFor(tile, QStringLiteral("not spoken as a thing to press")));
        else if (!accessible->actionInterface()
            || !accessible->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()))
            unpressable.append(entryFor(tile, QStringLiteral("no press action")));
    }
    return unpressable;
}

QStringList unnamedControls(QWidget *root)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    QStringList unnamed;
    for (QWidget *widget : widgets) {
        // Disabled controls are passed over, so a missing name on one is reported only once it is
        // enabled.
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
