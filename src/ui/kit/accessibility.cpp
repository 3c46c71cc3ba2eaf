#include "ui/kit/accessibility.h"

#include "ui/kit/elided_label.h"
#include "ui/kit/picture_view.h"
#include "ui/kit/progress_indicator.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/switch_button.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <cmath>
#include <utility>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {

// What the widget was named by its maker, else what it shows.
QString nameOr(const QAccessibleWidget &accessible, const QString &shown)
{
    const QString given = accessible.QAccessibleWidget::text(QAccessible::Name);
    return given.isEmpty() ? shown : given;
}

// A widget named by the text it paints: the whole text, not the lines that fit, for a
// listener is not short of room.
template <typename Shown, QAccessible::Role shownRole>
class TextAccessible : public QAccessibleWidget {
public:
    explicit TextAccessible(Shown *shown) : QAccessibleWidget(shown, shownRole) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return nameOr(*this, static_cast<Shown *>(widget())->text());
        return QAccessibleWidget::text(t);
    }
};

class SwitchAccessible : public QAccessibleWidget {
public:
    explicit SwitchAccessible(SwitchButton *button) :
        QAccessibleWidget(button, QAccessible::CheckBox)
    {
    }

    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return nameOr(
                *this, button()->text().isEmpty() ? button()->toolTip() : button()->text());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }

    QStringList actionNames() const override
    {
        return button()->isEnabled() ? QStringList { toggleAction(), pressAction() }
                                     : QStringList {};
    }

    void doAction(const QString &action) override
    {
        if (button()->isEnabled() && (action == toggleAction() || action == pressAction()))
            button()->click();
    }
};

// A value from 0 to 1 is spoken in percent; an unknown one leaves the value empty and the
// bar busy, as a busy progress bar is.
class ProgressAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressAccessible(ProgressIndicator *indicator) :
        QAccessibleWidget(indicator, QAccessible::ProgressBar)
    {
    }

    ProgressIndicator *indicator() const { return static_cast<ProgressIndicator *>(widget()); }
    bool known() const { return indicator()->value() >= 0; }
    int percent() const { return int(std::lround(std::min(indicator()->value(), 1.0) * 100)); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return known() ? QString::number(percent()) + u'%' : QString();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.busy = !known();
        s.readOnly = true;
        return s;
    }

    QVariant currentValue() const override { return known() ? QVariant(percent()) : QVariant(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return known() ? 100 : 0; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 0; }
};

class PictureAccessible : public QAccessibleWidget {
public:
    explicit PictureAccessible(PictureView *view) : QAccessibleWidget(view, QAccessible::Graphic) {}

    PictureView *view() const { return static_cast<PictureView *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return nameOr(*this, view()->address().toString());
        if (t == QAccessible::Description && view()->imageFailed())
            return view()->failureReason();
        return QAccessibleWidget::text(t);
    }
};

// A drop-down is named by its label and speaks its choice as its value. (Qt's own one on
// this platform is named by the choice, which leaves the label unheard.) The list it opens
// and, when editable, its line are its children, as in Qt's.
class ComboAccessible : public QAccessibleWidget {
public:
    explicit ComboAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return nameOr(*this, value());
        if (t == QAccessible::Value)
            return value();
        return QAccessibleWidget::text(t);
    }

    QString value() const
    {
        return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text()
                                                        : box()->currentText();
    }

    int childCount() const override { return box()->lineEdit() ? 2 : 1; }

    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->lineEdit())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->lineEdit() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }

    QStringList actionNames() const override
    {
        return box()->isEnabled() ? QStringList { showMenuAction(), pressAction() }
                                  : QStringList {};
    }

    void doAction(const QString &action) override
    {
        if (!box()->isEnabled())
            return;
        if (action == showMenuAction() || action == pressAction()) {
            if (box()->view()->isVisible())
                box()->hidePopup();
            else
                box()->showPopup();
        }
    }
};

// A tab title as spoken: "&&" is a shown "&", a single "&" only marks a shortcut.
QString spokenTitle(const QString &title)
{
    QString spoken;
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] == u'&' && i + 1 < title.size())
            ++i;
        spoken.append(title[i]);
    }
    return spoken;
}

// One tab of a tab bar: a page tab, selected when it is the current one; pressing it makes
// it current. (Qt's own says the current tab is focused, which a screen reader does not
// speak as the chosen page.)
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(QTabBar *bar, int index) : m_bar(bar), m_index(index) {}

    int index() const { return m_index; }
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject *object() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool current = m_bar->currentIndex() == m_index;
        s.selectable = true;
        s.focusable = true;
        s.selected = current;
        s.focused = current && m_bar->hasFocus();
        s.disabled = !m_bar->isTabEnabled(m_index);
        s.invisible = !m_bar->isVisible() || !m_bar->isTabVisible(m_index);
        return s;
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = m_bar->tabRect(m_index);
        return { m_bar->mapToGlobal(tab.topLeft()), tab.size() };
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            const QString given = m_bar->accessibleTabName(m_index);
            return given.isEmpty() ? spokenTitle(m_bar->tabText(m_index)) : given;
        }
        if (t == QAccessible::Description)
            return m_bar->tabToolTip(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_bar.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override
    {
        return isValid() && m_bar->isTabEnabled(m_index) ? QStringList { pressAction() }
                                                         : QStringList {};
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction() && isValid() && m_bar->isTabEnabled(m_index))
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QTabBar> m_bar;
    int m_index;
};

// A tab bar: a page tab list whose children are its tabs, made as they are first asked for
// and kept, each under its own id, while the bar lives.
class TabBarAccessible : public QAccessibleWidget {
public:
    explicit TabBarAccessible(QTabBar *bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabBarAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    QTabBar *bar() const { return static_cast<QTabBar *>(widget()); }
    int childCount() const override { return bar()->count(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= bar()->count())
            return nullptr;
        if (const auto found = m_tabs.constFind(index); found != m_tabs.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto *tab = new TabAccessible(bar(), index);
        m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_tabs.constBegin(); it != m_tabs.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() < bar()->count() ? it.key() : -1;
        }
        return -1;
    }

    QAccessibleInterface *focusChild() const override
    {
        return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
    }

private:
    mutable QHash<int, QAccessible::Id> m_tabs;
};

// Called for each class name up the object's hierarchy; the most derived one is asked first,
// so the kit's own widgets are caught by their own name before Qt's factory sees a base.
QAccessibleInterface *kitFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == u"plenwick::ElidedLabel"_s)
        return new TextAccessible<ElidedLabel, QAccessible::StaticText>(
            static_cast<ElidedLabel *>(object));
    if (className == u"plenwick::SwitchButton"_s)
        return new SwitchAccessible(static_cast<SwitchButton *>(object));
    if (className == u"plenwick::ProgressIndicator"_s)
        return new ProgressAccessible(static_cast<ProgressIndicator *>(object));
    if (className == u"plenwick::SnackBar"_s)
        // The bar is an alert: it came without being asked for.
        return new TextAccessible<SnackBar, QAccessible::AlertMessage>(
            static_cast<SnackBar *>(object));
    if (className == u"plenwick::PictureView"_s)
        return new PictureAccessible(static_cast<PictureView *>(object));
    if (className == u"QTabBar"_s)
        return new TabBarAccessible(static_cast<QTabBar *>(object));
    if (className == u"QComboBox"_s)
        return new ComboAccessible(static_cast<QComboBox *>(object));
    return nullptr;
}

} // namespace

void installKitAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(kitFactory);
        return true;
    }();
    (void)installed;
}

namespace {

AccessibleEventWatcher &watcher()
{
    static AccessibleEventWatcher watcher;
    return watcher;
}

// Whether to send the event on: only when a screen reader listens, so that the interface
// is not made for nothing (nor while the object is still being built).
bool tell(QObject *object, QAccessible::Event type)
{
    if (watcher())
        watcher()(object, type);
    return QAccessible::isActive();
}

} // namespace

AccessibleEventWatcher watchKitAccessibleEvents(AccessibleEventWatcher next)
{
    return std::exchange(watcher(), std::move(next));
}

void notifyAccessible(QObject *object, QAccessible::Event type)
{
    if (!tell(object, type))
        return;
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}

void notifyChecked(QObject *object)
{
    if (!tell(object, QAccessible::StateChanged))
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(object, changed);
    QAccessible::updateAccessibility(&event);
}

void notifyValue(QObject *object, const QVariant &value)
{
    if (!tell(object, QAccessible::ValueChanged))
        return;
    QAccessibleValueChangeEvent event(object, value);
    QAccessible::updateAccessibility(&event);
}

void setShownValue(QAbstractButton *button, const QString &value)
{
    if (button->text() == value && button->accessibleDescription() == value)
        return;
    button->setText(value);
    // Qt tells a screen reader of the new description itself.
    button->setAccessibleDescription(value);
    if (watcher())
        watcher()(button, QAccessible::DescriptionChanged);
}

} // namespace plenwick
