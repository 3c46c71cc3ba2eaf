/*
 * Exercises a text field that shows column and variable references as one-character chips while an
 * encoder holds the text in its {::COLUMN:id} and {::VAR:id} form. Each test builds an AwareField
 * from stored text, acts on the widget by typing, tapping or pasting, and then reads the encoder's
 * raw text to see what the field wrote back. Picker lookups come after settle(), because the list
 * is opened and closed through the event loop.
 */
#include "ui/editor/chips/chip_text_field.h"
#include "ui/editor/column_aware_text_field.h"
#include "ui/editor/editor_test_support.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

struct AwareField {
    test::EditorTable table;
    std::unique_ptr<Navigator> navigator = test::makeNavigator();
    ColumnAwareEncoderPtr encoder;
    // Parented to the navigator's top page, so Qt deletes it with that page and this pointer is
    // good only while the navigator lives.
    ColumnAwareTextField *field = nullptr;

    // With withColumns false the context gets empty lists, so the picker has nothing to offer;
    // with show false the field is built but not shown.
    explicit AwareField(const QString &stored, bool withColumns = true, bool show = true)
    {
        encoder = std::make_shared<ColumnAwareEncoder>(stored, nullptr);
        StageContext ctx(withColumns ? table.columns : ColumnList {}, true, nullptr,
            withColumns ? table.variables : ColumnList {});
        field = new ColumnAwareTextField(ctx, encoder, { 3, true, u"Your prompt."_s, nullptr });
        field->setParent(navigator->topContent());
        field->setGeometry(20, 20, 500, 160);
        if (show)
            field->show();
        settle();
    }

    ChipTextField *text() const { return field->field(); }
    QListWidget *picker() const
    {
        // Searches under the current top page and gives null once the sheet is gone, which the
        // tests use as proof of closing.
        return navigator->topContent()->findChild<QListWidget *>(u"column_picker"_s);
    }
};

TEST(ColumnAwareTextField, LoadsChipsAndStoresTheTextBack)
{
    AwareField aware(u"Describe {::COLUMN:DLQjOK} in {::VAR:a1} words{::yyyy}"_s);
    EXPECT_EQ(aware.text()->objectName(), u"column_aware_input"_s);
    EXPECT_EQ(utf8(aware.text()->placeholderText()),
        "Your prompt. Type an at sign(@) to use columns and variables.");
    // Chips appear in the owner text as placeholders numbered by position: the first is U+16A0,
    // the second U+16A1. "Describe " is 9 characters long, so the first chip sits at index 9 of
    // the document.
    EXPECT_EQ(utf8(aware.text()->ownerText()), utf8(u"Describe \u16A0 in \u16A1 words"_s));
    EXPECT_EQ(aware.text()->document()->characterAt(9).unicode(), ChipTextField::objectCharacter);
    EXPECT_EQ(utf8(aware.encoder->toRawText()), "Describe {::COLUMN:DLQjOK} in {::VAR:a1} words");
    // A number chip's default test value is a text.
    EXPECT_EQ(aware.encoder->testValues->value(u"DLQjOK"_s).text(), u"1.0"_s);
}

TEST(ColumnAwareTextField, AFieldNeverShownLeavesTheStoredText)
{
    // The {::yyyy} part must survive here, whereas a shown field drops it when it writes its text
    // back.
    const QString stored = u"a {::COLUMN:DLQjOK}{::yyyy}"_s;
    AwareField aware(stored, true, false);
    EXPECT_EQ(utf8(aware.encoder->toRawText()), utf8(stored));
}

TEST(ColumnAwareTextField, TypingAtOpensThePickerAndAPickBecomesAChip)
{
    AwareField aware(u"Hi "_s);
    test::typeText(aware.text(), u"@"_s);
    // The open flag is already set before events run; the list widget is looked up only after
    // settle().
    EXPECT_TRUE(aware.field->isPickerOpen());
    settle();
    QListWidget *picker = aware.picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->count(), 5);
    EXPECT_EQ(picker->item(3)->text(), u"limit"_s);
    // The row's rectangle is in viewport coordinates, while the tap is given in the navigator's,
    // hence the mapping.
    test::tapAt(aware.navigator.get(),
        picker->viewport()->mapTo(
            aware.navigator.get(), picker->visualItemRect(picker->item(3)).center()));
    settle();
    EXPECT_EQ(aware.picker(), nullptr);
    EXPECT_FALSE(aware.field->isPickerOpen());
    EXPECT_EQ(utf8(aware.text()->ownerText()), utf8(u"Hi \u16A0"_s));
    // The chip replaces the typed at sign: 3 characters of "Hi " plus one chip put the cursor at
    // 4.
    EXPECT_EQ(aware.text()->textCursor().position(), 4);
    EXPECT_EQ(utf8(aware.encoder->toRawText()), "Hi {::VAR:a1}");
}

TEST(ColumnAwareTextField, WithNothingToPickTheAtStaysAndThePickerDoesNotReopen)
{
    AwareField aware(QString(), false);
    test::typeText(aware.text(), u"@"_s);
    settle();
    ASSERT_NE(aware.picker(), nullptr);
    EXPECT_EQ(aware.picker()->count(), 0);
    test::tapAt(aware.navigator.get(), { 500, 20 }); // outside the sheet
    settle();
    EXPECT_EQ(aware.picker(), nullptr);
    // A second settle gives a reopening picker the chance to show up; depth 1 then means that only
    // the first page is left.
    settle();
    EXPECT_EQ(aware.navigator->depth(), 1);
    EXPECT_EQ(utf8(aware.encoder->toRawText()), "@");
}

TEST(ColumnAwareTextField, ATypedFieldCollapsesToItsInnerText)
{
    // Braces are needed: with parentheses, AwareField aware(QString()) would declare a function.
    AwareField aware { QString() };
    test::typeText(aware.text(), u"{::COLUMN:DLQjOK}"_s);
    settle();
    EXPECT_EQ(utf8(aware.text()->ownerText()), "COLUMN:DLQjOK");
    // The braces and colons go and no chip is made, leaving 7 characters of "COLUMN:" and 6 of the
    // id, with the cursor after them at 13.
    EXPECT_EQ(aware.text()->textCursor().position(), 13);
    EXPECT_EQ(utf8(aware.encoder->toRawText()), "COLUMN:DLQjOK");
}

TEST(ColumnAwareTextField, TwoLinesKeepTheirBreak)
{
    AwareField aware(u"a"_s);
    test::typeText(aware.text(), u"\nb"_s);
    EXPECT_EQ(utf8(aware.encoder->toRawText()), "a\nb");
}

TEST(ColumnAwareTextField, AFortyFirstIdIsRefusedWithANote)
{
    QString stored;
    // Ids c0 to c39 are distinct and fill the limit exactly, so the field must still be editable
    // for the at sign to be typed.
    for (int i = 0; i < 40; ++i)
        stored += u"{::COLUMN:c"_s + QString::number(i) + u'}';
    AwareField aware(stored);
    ASSERT_FALSE(aware.encoder->isReadOnly());
    test::typeText(aware.text(), u"@"_s);
    settle();
    QListWidget *picker = aware.picker();
    ASSERT_NE(picker, nullptr);
    test::tapAt(aware.navigator.get(),
        picker->viewport()->mapTo(
            aware.navigator.get(), picker->visualItemRect(picker->item(0)).center()));
    settle();
    bool noted = false;
    for (auto *label : aware.navigator->findChildren<QLabel *>())
        noted = noted || label->text() == u"A text can refer to at most 40 columns and variables"_s;
    EXPECT_TRUE(noted);
    // The refused pick adds no reference, and the at sign that opened the picker stays as plain
    // text.
    EXPECT_EQ(utf8(aware.encoder->toRawText()), utf8(stored + u'@'));
}

TEST(ColumnAwareTextField, MoreThanFortyStoredIdsOpenReadOnlyAndComeBackUnchanged)
{
    QString stored;
    // Ids c0 to c40 make 41, one past the limit.
    for (int i = 0; i < 41; ++i)
        stored += u"{::COLUMN:c"_s + QString::number(i) + u'}';
    AwareField aware(stored);
    EXPECT_TRUE(aware.text()->isReadOnly());
    EXPECT_EQ(utf8(aware.encoder->toRawText()), utf8(stored));
}

TEST(ColumnAwareTextField, ACopiedChipPastesIntoAnotherFieldAsItsReference)
{
    AwareField first(u"x {::COLUMN:nm}"_s);
    AwareField second(u"{::VAR:a1} "_s);
    first.text()->selectAll();
    first.text()->copy();
    // The clipboard's plain text carries the reference itself, not the placeholder character,
    // which lets a field with another encoder rebuild the chip.
    EXPECT_EQ(utf8(QGuiApplication::clipboard()->text()), "x {::COLUMN:nm}");
    second.text()->moveCursor(QTextCursor::End);
    second.text()->paste();
    EXPECT_EQ(utf8(second.encoder->toRawText()), "{::VAR:a1} x {::COLUMN:nm}");
}

} // namespace
} // namespace plenwick
