/*
 * Builds a row of checkable push buttons held in one exclusive button group, whose ids are the
 * segment positions. The group holds the selection, and the list of icon names runs parallel to
 * its ids. A click reaches currentChanged through the group, while a selection set from code emits
 * it directly. Either way the toggles repaint the icons, as does a change of palette or style.
 */
#include "ui/kit/segmented_button.h"

#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {

constexpr int iconSize = 18;

std::vector<Segment> textSegments(const QStringList &labels)
{
    std::vector<Segment> segments;
    for (const QString &label : labels)
        segments.push_back({ label, label, {}, {} });
    return segments;
}

} // namespace

SegmentedButton::SegmentedButton(const QStringList &segments, QWidget *parent) :
    SegmentedButton(textSegments(segments), false, parent)
{
}

SegmentedButton::SegmentedButton(
    const std::vector<Segment> &segments, bool compact, QWidget *parent) :
    QWidget(parent)
{
    setObjectName(u"segmented_button"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_group.setExclusive(true);
    for (int i = 0; i < int(segments.size()); ++i)
        addSegment(segments[i], i, int(segments.size()), compact);
    // Checked before the connections below, so building the row emits no currentChanged. An empty
    // list has no button 0 and stays at index -1.
    if (auto *first = m_group.button(0))
        first->setChecked(true);
    // idClicked answers clicks, not setChecked, and also fires when the selected segment is
    // clicked again.
    connect(&m_group, &QButtonGroup::idClicked, this, &SegmentedButton::currentChanged);
    connect(&m_group, &QButtonGroup::idToggled, this, [this] { paintIcons(); });
    paintIcons();
}

void SegmentedButton::addSegment(const Segment &segment, int index, int count, bool compact)
{
    auto *button = new QPushButton(segment.icon.isEmpty() ? segment.text : QString(), this);
    button->setObjectName(segment.key);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("variant", u"segment"_s);
    if (compact)
        button->setProperty("density", u"compact"_s);
    if (!segment.toolTip.isEmpty()) {
        button->setToolTip(segment.toolTip);
        button->setAccessibleName(segment.toolTip);
    }
    if (!segment.icon.isEmpty())
        button->setIconSize(QSize(iconSize, iconSize));
    // With three segments, indexes 0, 1 and 2 give first, middle and last; a lone segment is both
    // ends and gives only.
    const bool first = index == 0;
    const bool last = index == count - 1;
    button->setProperty("segmentPosition",
        first && last ? u"only"_s
            : first   ? u"first"_s
            : last    ? u"last"_s
                      : u"middle"_s);
    m_group.addButton(button, index);
    // Text segments add an empty name too, so that position i here stays the button with id i.
    m_icons.push_back(segment.icon);
    layout()->addWidget(button);
}

void SegmentedButton::paintIcons()
{
    const ColorScheme &scheme = currentColorScheme();
    for (int i = 0; i < int(m_icons.size()); ++i) {
        if (m_icons[i].isEmpty())
            continue;
        auto *button = m_group.button(i);
        const QRgb colour
            = button->isChecked() ? scheme.onSecondaryContainer : scheme.onSurfaceVariant;
        button->setIcon(kitIcon(m_icons[i], QColor::fromRgba(colour)));
    }
}

void SegmentedButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintIcons();
}

int SegmentedButton::currentIndex() const
{
    return m_group.checkedId();
}

void SegmentedButton::clearSelection()
{
    // An exclusive group refuses to uncheck its checked button, so the rule is lifted meanwhile.
    // No currentChanged is emitted.
    m_group.setExclusive(false);
    for (QAbstractButton *button : m_group.buttons())
        button->setChecked(false);
    m_group.setExclusive(true);
}

void SegmentedButton::setCurrentIndex(int index)
{
    auto *button = m_group.button(index);
    // An index without a button, -1 included, changes nothing.
    if (!button || button->isChecked())
        return;
    button->setChecked(true);
    // Emitted after the check, so a slot that reads currentIndex gets the new one.
    Q_EMIT currentChanged(index);
}

QPushButton *SegmentedButton::segment(int index) const
{
    return qobject_cast<QPushButton *>(m_group.button(index));
}

} // namespace plenwick
