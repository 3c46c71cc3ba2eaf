/*
 * Appends a trial's heading to a layout the caller owns: a gap, a row with the title and the Run
 * button, then two small hint lines. Nothing is connected here, so a click on the returned button
 * has no effect until the caller connects it.
 */
#include "ui/editor/trial_result_heading.h"

#include "ui/kit/buttons.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

QLabel *hint(const QString &text, QWidget *parent)
{
    // The size is scaled from the font the label already has, so the hint keeps its proportion
    // when the base font is larger or smaller.
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * smallTextScale);
    label->setFont(font);
    label->setStyleSheet(
        u"color: %1;"_s.arg(QColor::fromRgba(currentColorScheme().onSurfaceVariant).name()));
    return label;
}

} // namespace

QPushButton *addTrialResultHeading(QVBoxLayout *layout, const QString &runKey, QWidget *parent)
{
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(u"Test result"_s, parent);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * sectionTitleScale);
    title->setFont(titleFont);
    // The stretch of 1 gives the title the spare width, which keeps the button at the far end of
    // the row.
    titleRow->addWidget(title, 1);
    QPushButton *runButton = makeButton(u"Run"_s, ButtonVariant::outlined, parent, true);
    runButton->setObjectName(runKey);
    titleRow->addWidget(runButton);
    layout->addSpacing(8);
    layout->addLayout(titleRow);
    layout->addWidget(hint(u"- Tap column name in Prompt tab to edit test values."_s, parent));
    layout->addWidget(hint(u"- Test will also use your tokens."_s, parent));
    return runButton;
}

} // namespace plenwick
