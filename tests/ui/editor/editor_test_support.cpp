/*
 * Gives the editor tests a fixed table and synthetic key and mouse input. Events are built on the
 * stack and handed over with QApplication::sendEvent(), which returns once the widget has handled
 * them, so their direct effects can be checked right after the call. They go straight to the
 * widget passed in, whether or not it has the focus.
 */
#include "ui/editor/editor_test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace plenwick::test {

using namespace Qt::StringLiterals;

ColumnPtr makeColumn(const QString &id, const QString &name, ColumnType type)
{
    return std::make_shared<TableColumn>(name, type, id);
}

EditorTable::EditorTable() :
    columns { makeColumn(u"DLQjOK"_s, u"score"_s, ColumnType::number),
        makeColumn(u"nm"_s, u"Name"_s, ColumnType::text),
        makeColumn(u"bd"_s, u"Birthday"_s, ColumnType::date) },
    variables { makeColumn(u"a1"_s, u"limit"_s, ColumnType::number),
        makeColumn(u"x"_s, u"region"_s, ColumnType::text) }
{
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // For letters and digits Qt's key code is the upper-case character code: `a` gives 0x41,
        // which is Qt::Key_A. Above 0x7E the key is left unknown and the text alone carries the
        // character.
        int key = c.toUpper().unicode();
        if (c == u'\n')
            key = Qt::Key_Return;
        else if (c.unicode() > 0x7E)
            key = Qt::Key_unknown;
        const QString typed = c == u'\n' ? u"\r"_s : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QApplication::sendEvent(widget, &release);
    }
}

void pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

void dragFrom(QWidget *grabbed, int distance)
{
    const auto send = [grabbed](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent event(
            type, local, grabbed->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(grabbed, &event);
    };
    const QPoint start = grabbed->rect().center();
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    const int steps = 4;
    // Multiplying before dividing makes the last move land exactly on `distance`: for 10 the
    // integer steps are 2, 5, 7 and 10.
    for (int i = 1; i <= steps; ++i)
        send(QEvent::MouseMove, start + QPoint(0, distance * i / steps), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPoint(0, distance), Qt::NoButton);
}

} // namespace plenwick::test
