/*
 * Lets tests operate a stage settings page as a user would, finding controls by key in a navigator
 * made for the test. open builds the page and must come first, since the other methods look things
 * up in the navigator or the page. Most lookups start at the top route, so they act on the sheet
 * or dialog opened last. The wide flag decides how page actions are reached, and stages saved by
 * the page collect in saved.
 */
#include "ui/editor/stage_kind_page.h"

#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/column_selector.h"
#include "ui/kit/dropdown_field.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/run/run_flow_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace plenwick::test {

using namespace Qt::StringLiterals;

void StageKindPage::open(const PipelineStage *stage, StageSettingsMode mode, bool isWide)
{
    wide = isWide;
    navigator = makeNavigator(wide ? QSize(1200, 900) : QSize(420, 800));
    StageContext context(table.columns, wide, nullptr, table.variables);
    // The save callback only records the stage and finishes at once, so a test can inspect saved
    // as soon as events have settled.
    outcome = watch(openStageSettings(navigator.get(), stage, context, mode,
        [this](QWidget *, PipelineStage stored) -> QCoro::Task<void> {
            saved.push_back(stored);
            co_return;
        }));
    settle();
    // The navigator owns the page, so this pointer is good only while the navigator lives.
    page = find<StageConfigWidget>(navigator.get(), u"stage_config"_s);
}

void StageKindPage::press(const QString &key)
{
    pressKey(navigator.get(), key);
}

void StageKindPage::action(const QString &label)
{
    auto *scaffold = top()->findChild<AdaptiveScaffold *>();
    ASSERT_TRUE(scaffold);
    if (wide) {
        press(label);
        return;
    }
    QPushButton *plus = scaffold->floatingButton();
    ASSERT_TRUE(plus && plus->isVisible());
    plus->click();
    settle();
    // If the click opened no sheet, the button ran its action directly and the label goes unused.
    if (top()->objectName() == u"action_sheet"_s)
        press(label);
}

void StageKindPage::chooseColumn(const QString &key, const QString &name)
{
    auto *selector = find<ColumnSelector>(top(), key);
    ASSERT_TRUE(selector) << key.toStdString();
    // A selector shows its columns either in a drop-down or in a picker opened from its field; a
    // missing drop-down leads to the picker below.
    if (QComboBox *box = selector->dropdown() ? selector->dropdown()->comboBox() : nullptr) {
        const int index = box->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for choices by the user, so it
        // is sent by hand.
        Q_EMIT box->activated(index);
        settle();
        return;
    }
    pressKey(selector->field()->lineEdit(), Qt::Key_Return);
    settle();
    QString id;
    for (const ColumnPtr &column : table.columns) {
        if (column->name == name)
            id = column->id;
    }
    // Picker rows are keyed by column id, not name. An unknown name leaves the id empty, so the
    // key is the bare prefix.
    press(u"column_pick_"_s + id);
}

void StageKindPage::chooseIn(const QString &key, int index)
{
    auto *field = find<DropdownField>(top(), key);
    ASSERT_TRUE(field) << key.toStdString();
    QComboBox *box = field->dropdown()->comboBox();
    ASSERT_LT(index, box->count());
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
    settle();
}

void StageKindPage::typeInto(const QString &key, const QString &text, bool clear)
{
    auto *field = find<OutlinedTextField>(top(), key);
    ASSERT_TRUE(field) << key.toStdString();
    if (clear)
        field->lineEdit()->clear();
    field->lineEdit()->setFocus();
    typeText(field->lineEdit(), text);
    settle();
}

// Visibility is judged relative to the top route, so the answer does not depend on the window
// being on screen. A missing control counts as not shown.
bool StageKindPage::shown(const QString &key) const
{
    QWidget *widget = find(top(), key);
    return widget && widget->isVisibleTo(top());
}

// Goes through page and not the top route, so it gives the page's button even with a sheet open
// above it.
QPushButton *StageKindPage::pageSave() const
{
    return page->scaffold()->saveButton();
}

QPushButton *StageKindPage::sheetSave() const
{
    return find<QPushButton>(top(), u"save_button"_s);
}

} // namespace plenwick::test
