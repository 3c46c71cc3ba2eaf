#include "ui/editor/update_column_filter.h"

#include "ui/kit/theme.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

QWidget *updateColumnEditFilter(QWidget *, const StageContext &, FilterCondition *,
    std::function<void(const std::function<void()> &)>, std::function<void()>)
{
    // Until the condition editors exist: the section's frame, and a note in place of the tree.
    auto *section = new QWidget;
    section->setObjectName(u"update_column_filter"_s);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(u"Filter conditions"_s, section);
    QFont font = title->font();
    font.setWeight(QFont::Medium);
    title->setFont(font);
    layout->addWidget(title);
    auto *divider = new QFrame(section);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    auto *note = new QLabel(u"The filter's conditions will be edited here."_s, section);
    note->setObjectName(u"filter_editor_stand_in"_s);
    note->setWordWrap(true);
    note->setStyleSheet(
        u"color: %1;"_s.arg(QColor::fromRgba(currentColorScheme().onSurfaceVariant).name()));
    layout->addWidget(note);
    return section;
}

} // namespace plenwick
