/*
 * Drives the date and number format pickers as live widgets and checks which values reach their
 * callbacks. A fixture holds the navigator the sheets open over, plus lists that collect what was
 * handed on, so a test can tell one call from two or none. Tests open a sheet, let pending events
 * run, find widgets by object name, act on them and compare lists, titles and check marks. A sheet
 * that can no longer be found counts as closed, so lookups are repeated after a step that may
 * close one.
 */
#include "ui/editor/column_edit_sheet.h"
#include "ui/editor/date_format_input.h"
#include "ui/editor/date_format_list.h"
#include "ui/editor/editor_test_support.h"
#include "ui/editor/number_format_selector.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/run/run_flow_support.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

class FormatPickers : public testing::Test {
protected:
    void SetUp() override { navigator = test::makeNavigator({ 1200, 900 }); }

    // Formats and locales go to separate lists, so a test can show that choosing one does not send
    // the other.
    void openDates(const QString &format, const QString &locale)
    {
        DateFormatCallbacks callbacks {
            .onFormat = [this](const QString &chosen) { formats.append(chosen); },
            .onLocale = [this](const QString &chosen) { locales.append(chosen); },
        };
        openDateFormatList(navigator.get(), format, locale, true, callbacks);
        settle();
    }
    // Null once the picker has closed; the tests rely on that to check for closing.
    DateFormatList *dates() const
    {
        return find<DateFormatList>(navigator.get(), u"date_format_list"_s);
    }
    // Searches inside the date picker, so call it only while dates() is non-null. Indexes 0 to 13
    // are presets and 14 is the custom row.
    ListTile *dateRow(int index) const
    {
        return find<ListTile>(dates(), u"date_preset_"_s + QString::number(index));
    }
    // Searches from the navigator, not from the picker, so it can still be asked after the picker
    // has closed and then gives null.
    ListTile *numberRow(int index) const
    {
        return find<ListTile>(navigator.get(), u"number_preset_"_s + QString::number(index));
    }
    // Emits the signal directly, so the tile need not be scrolled into view. A failed ASSERT_TRUE
    // returns from this helper only; the calling test goes on.
    void tapTile(ListTile *tile)
    {
        ASSERT_TRUE(tile);
        Q_EMIT tile->clicked();
        settle();
    }

    std::unique_ptr<Navigator> navigator;
    // GoogleTest builds a new fixture for each test, so these lists start empty. Comparing a whole
    // list checks the values, their order and the number of calls.
    QStringList formats;
    QStringList locales;
    QStringList codes;
};

TEST_F(FormatPickers, APresetMovesTheCheckMarkAndIsHandedOnAtOnce)
{
    openDates(u"{::yyyy}-{::MM}-{::dd}"_s, u"en-US"_s);
    ASSERT_TRUE(dates());
    EXPECT_TRUE(dateRow(5)->property("checked").toBool());
    EXPECT_EQ(dateRow(1)->title(), u"July 23 1990"_s);
    EXPECT_EQ(dateRow(14)->title(), u"Custom format"_s);
    tapTile(dateRow(1));
    // The callback gets the template, not the rendered title: row 1 reads "July 23 1990" but hands
    // on the pattern behind it.
    EXPECT_EQ(formats, QStringList { u"{::MMMM} {::dd} {::yyyy}"_s });
    EXPECT_TRUE(dateRow(1)->property("checked").toBool());
    EXPECT_FALSE(dateRow(5)->property("checked").toBool());
    EXPECT_TRUE(dates()) << "the sheet stays open";
}

TEST_F(FormatPickers, ALocaleFromTheSearchReRendersTheRows)
{
    // "General" is none of the date presets, so no row may be checked, and an empty locale is
    // shown as en-US.
    openDates(u"General"_s, QString());
    auto *button = find<QPushButton>(dates(), u"locale_button"_s);
    EXPECT_EQ(button->text(), u"en-US"_s);
    for (int row = 0; row < 14; ++row)
        EXPECT_FALSE(dateRow(row)->property("checked").toBool()) << row;
    button->click();
    settle();
    auto *sheet = find<LocaleList>(navigator.get(), u"locale_list"_s);
    ASSERT_TRUE(sheet);
    // A partial tag in the wrong case must still match: "DE-D" leaves de-DE as the single row.
    test::typeInto(sheet, u"locale_search"_s, u"DE-D"_s);
    ASSERT_EQ(sheet->list()->count(), 1);
    EXPECT_EQ(sheet->list()->item(0)->text(), u"de-DE"_s);
    test::typeInto(sheet, u"locale_search"_s, u"no such tag"_s);
    EXPECT_EQ(sheet->list()->count(), 0);
    // The search before this emptied the list, so the tag is typed again to give item(0) a row to
    // return.
    test::typeInto(sheet, u"locale_search"_s, u"de-DE"_s);
    Q_EMIT sheet->list()->itemClicked(sheet->list()->item(0));
    settle();
    EXPECT_FALSE(find(navigator.get(), u"locale_list"_s)) << "the locale sheet closed";
    ASSERT_TRUE(dates()) << "the picker stays";
    EXPECT_EQ(locales, QStringList { u"de-DE"_s });
    EXPECT_TRUE(formats.isEmpty());
    EXPECT_EQ(button->text(), u"de-DE"_s);
    // The locale changes the month name but not the order of the parts, which comes from the
    // preset's template.
    EXPECT_EQ(dateRow(1)->title(), u"Juli 23 1990"_s);
}

TEST_F(FormatPickers, CustomFormatOpensTheEditorOnTheSelection)
{
    // This template has to arrive in the editor unchanged, so that saving without an edit hands
    // the same text back.
    openDates(u"{::dd}.{::MM}.{::yyyy}"_s, u"de-DE"_s);
    tapTile(dateRow(14));
    EXPECT_FALSE(dates()) << "the picker closed";
    auto *editor = find<DateFormatInput>(navigator.get(), u"date_format_input"_s);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->savedTemplate(), u"{::dd}.{::MM}.{::yyyy}"_s);
    EXPECT_EQ(editor->sample(), u"23.07.1990"_s);
    editor->scaffold()->saveButton()->click();
    settle();
    EXPECT_EQ(formats, QStringList { u"{::dd}.{::MM}.{::yyyy}"_s });
    EXPECT_TRUE(locales.isEmpty()) << "the locale is not sent again";
    // Depth 1 is the navigator's first page alone: neither the picker nor the editor is left on
    // the stack.
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(FormatPickers, TheCustomEditorInsertsSuggestionsAndChangesVariants)
{
    // The callback writes to this local by reference, so it must outlive the editor's last save.
    QStringList saved;
    openDateFormatInput(navigator.get(), true, QString(), u"en-US"_s,
        [&saved](const QString &dateTemplate, const QString &locale) {
            saved = { dateTemplate, locale };
        });
    settle();
    auto *editor = find<DateFormatInput>(navigator.get(), u"date_format_input"_s);
    ASSERT_TRUE(editor);
    // An empty template opens with a full date and time pattern instead of a blank field.
    EXPECT_EQ(editor->sample(), u"1990-07-23T13:22:59"_s);
    DtChipsInput *field = editor->field();
    EXPECT_EQ(field->objectName(), u"format_input"_s);
    // Set explicitly so that the check after the suggestion tap proves the focus was kept, not
    // gained.
    field->setFocus();
    // The cursor after the year chip, then a blank typed and a weekday suggested.
    editor->controller()->setSelection(1, 1);
    test::typeText(field, u" "_s);
    test::tap(find(editor, u"format_suggestion_DAY_OF_WEEK"_s));
    EXPECT_TRUE(field->hasFocus()) << "the field keeps the focus";
    EXPECT_EQ(editor->savedTemplate(), u"{::yyyy} {::EEE}-{::MM}-{::dd}T{::HH}:{::mm}:{::ss}"_s);
    EXPECT_EQ(editor->sample(), u"1990 Mon-07-23T13:22:59"_s);
    // The month chip (now at position 4) to its full name.
    Q_EMIT field->chipTapped(4);
    settle();
    ListTile *full = find<ListTile>(navigator.get(), u"format_variant_4"_s);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->title(), u"4. Month as full name"_s);
    Q_EMIT full->clicked();
    settle();
    EXPECT_FALSE(find(navigator.get(), u"format_variants"_s));
    EXPECT_EQ(editor->sample(), u"1990 Mon-July-23T13:22:59"_s);
    editor->scaffold()->saveButton()->click();
    settle();
    EXPECT_EQ(saved,
        (QStringList { u"{::yyyy} {::EEE}-{::MMMM}-{::dd}T{::HH}:{::mm}:{::ss}"_s, u"en-US"_s }));
}

TEST_F(FormatPickers, AnUnknownFieldBlocksSave)
{
    // The callback may be null here because the test never presses save.
    openDateFormatInput(navigator.get(), true, u"{::yyyy}{::zz}"_s, u"en-US"_s, nullptr);
    settle();
    auto *editor = find<DateFormatInput>(navigator.get(), u"date_format_input"_s);
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->scaffold()->saveButton()->isEnabled());
    // The text holds two one-character chips, so left(1) keeps the year and drops the unknown
    // field. The cursor goes to 1, the new end.
    editor->controller()->setValue(editor->controller()->text().left(1), 1, 1);
    settle();
    EXPECT_TRUE(editor->scaffold()->saveButton()->isEnabled());
}

TEST_F(FormatPickers, FortyChipsLeaveNoRoomAndTheSnackBarSaysSo)
{
    QString start;
    for (int i = 0; i < 40; ++i)
        start += u"{::d}"_s;
    openDateFormatInput(navigator.get(), true, start, u"en-US"_s, nullptr);
    settle();
    auto *editor = find<DateFormatInput>(navigator.get(), u"date_format_input"_s);
    ASSERT_TRUE(editor);
    // The template already holds 40 fields, so this would be the forty-first. It must be refused
    // as a whole, with the text left as it was.
    editor->insertField(1);
    settle();
    auto *text = find<QLabel>(navigator.get(), u"snack_bar_text"_s);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), u"A date format can hold at most 40 fields"_s);
    EXPECT_EQ(editor->savedTemplate(), start) << "nothing was inserted";
}

TEST_F(FormatPickers, NumberPresetsAndTheCustomSheet)
{
    const NumberFormatChanged onChanged = [this](const QString &code) { codes.append(code); };
    showNumberFormatSelector(navigator.get(), u"#,##0.00"_s, true, onChanged);
    settle();
    EXPECT_TRUE(numberRow(4)->property("checked").toBool());
    tapTile(numberRow(13));
    EXPECT_EQ(codes, QStringList { u"\"$\"#,##0"_s });
    // A preset tap leaves the picker open, so the check mark can be read again here.
    EXPECT_TRUE(numberRow(13)->property("checked").toBool());
    tapTile(numberRow(14));
    EXPECT_FALSE(numberRow(0)) << "the picker closed";
    auto *input = find<QLineEdit>(navigator.get(), u"number_format_input"_s);
    ASSERT_TRUE(input);
    // The custom sheet starts from the preset just tapped, not from the code the picker was opened
    // with.
    EXPECT_EQ(input->text(), u"\"$\"#,##0"_s);
    input->selectAll();
    test::typeText(input, u"0.0"_s);
    // One decimal and no grouping: the sample is rounded to 1234.6 and has no thousands separator.
    EXPECT_EQ(find<QLabel>(navigator.get(), u"number_format_sample"_s)->text(), u"1234.6"_s);
    test::pressKey(navigator.get(), u"save_button"_s);
    // Two entries in all, so opening the custom sheet did not hand on a code by itself.
    EXPECT_EQ(codes, (QStringList { u"\"$\"#,##0"_s, u"0.0"_s }));
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(FormatPickers, CustomNumberFromGeneralStartsEmpty)
{
    const NumberFormatChanged onChanged = [this](const QString &code) { codes.append(code); };
    showNumberFormatSelector(navigator.get(), u"General"_s, false, onChanged);
    settle();
    EXPECT_TRUE(numberRow(0)->property("checked").toBool());
    tapTile(numberRow(14));
    auto *input = find<QLineEdit>(navigator.get(), u"number_format_input"_s);
    ASSERT_TRUE(input);
    // "General" is not offered as text to edit; the field starts blank.
    EXPECT_EQ(input->text(), QString());
    test::pressKey(navigator.get(), u"save_button"_s);
    // One empty entry, not an empty list: saving the blank field does call back, with an empty
    // code.
    EXPECT_EQ(codes, QStringList { QString() });
}

TEST_F(FormatPickers, TheInputTabsInputFormatOpensThePicker)
{
    StageContext ctx({}, true, nullptr, {});
    // Shared with the dialog, so the test can read the format the picker writes into the column.
    auto column = std::make_shared<TableColumn>(u"when"_s, ColumnType::date);
    showEditDialog(navigator.get(), ctx, column, EditKind::column,
        [](QWidget *) -> QCoro::Task<void> { co_return; });
    settle();
    test::pressKey(navigator.get(), u"input_format"_s);
    ASSERT_TRUE(dates());
    tapTile(dateRow(5));
    // The preset reaches the column at once; the edit dialog itself was not saved.
    EXPECT_EQ(column->format, u"{::yyyy}-{::MM}-{::dd}"_s);
}

} // namespace
} // namespace plenwick
