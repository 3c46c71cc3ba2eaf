/*
 * Drives a text field that can also hold a formula and checks both what it displays and what it
 * reports through its callback. A Field places the input on a navigator's home page; typing a
 * leading "=" or tapping a formula pushes a FormulaInput, and Save or Cancel there returns to
 * depth 1. Reports gather in one vector, so a test can compare the whole sequence or only the last
 * entry. The stored value and the shown text are checked apart, because a formula such as "=1+2"
 * is displayed without its sign.
 */
#include "ui/editor/chips/chips_input.h"
#include "ui/editor/editor_test_support.h"
#include "ui/editor/formula_input.h"
#include "ui/editor/text_with_formula_input.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/ui_test_support.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

// One callback report. The defaulted equality lets a test compare a whole vector of reports at
// once.
struct Change {
    QString value;
    bool isFormula;
    bool operator==(const Change &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Change. A failed comparison then prints "(=1+2, true)" instead of raw bytes.
void PrintTo(const Change &c, std::ostream *os)
{
    *os << '(' << c.value.toStdString() << ", " << (c.isFormula ? "true" : "false") << ')';
}

// The field on the home page of a navigator, recording what it reports.
struct Field {
    test::EditorTable table;
    std::unique_ptr<Navigator> navigator = test::makeNavigator();
    std::vector<Change> changes;
    TextWithFormulaInput *input = nullptr;

    Field(const QString &value, bool isFormula)
    {
        // The callback captures this, so a Field must stay at the address where it was built.
        input = new TextWithFormulaInput({ .columns = table.columns,
                                             .variables = table.variables,
                                             .wide = true,
                                             .isFormula = isFormula,
                                             .value = value,
                                             .label = u"File name"_s },
            [this](const QString &v, bool formula) {
                changes.push_back({ v, formula });
            });
        // Nothing has been pushed yet, so the top content is the home page, which becomes the
        // owner of the input. Changing the parent hides a widget, hence the show() afterwards.
        input->setParent(navigator->topContent());
        input->setGeometry(20, 20, 400, 70);
        input->show();
        settle();
    }

    QLineEdit *edit() const { return input->field()->lineEdit(); }
    // Null while the home page is on top, which is how a test tells that no editor has opened.
    FormulaInput *editor() const { return qobject_cast<FormulaInput *>(navigator->topContent()); }
    // QLineEdit makes a tool button for an action placed in it, so the button is recognised by its
    // default action. A hidden button counts as absent.
    QToolButton *clearButton() const
    {
        for (auto *button : edit()->findChildren<QToolButton *>()) {
            if (button->defaultAction() == input->clearAction() && button->isVisible())
                return button;
        }
        return nullptr;
    }
};

TEST(TextWithFormulaInput, TypingEqualsOpensTheEditorAndSavingShowsTheFormula)
{
    Field field(QString(), false);
    EXPECT_EQ(field.edit()->placeholderText(), u"To use formula, start with an equal(=)"_s);
    test::typeText(field.edit(), u"="_s);
    EXPECT_EQ(field.changes, (std::vector<Change> { { u"="_s, true } }));
    FormulaInput *editor = field.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->field()->ownerText(), QString());
    test::typeText(editor->field(), u"1+2"_s);
    test::tap(editor->scaffold()->saveButton());
    EXPECT_EQ(field.navigator->depth(), 1);
    // The editor was given "1+2"; saving puts the "=" back in front before reporting.
    EXPECT_EQ(field.changes.back(), (Change { u"=1+2"_s, true }));
    EXPECT_EQ(field.edit()->text(), u"1+2"_s);
    EXPECT_TRUE(field.edit()->isReadOnly());
    EXPECT_EQ(field.input->value(), u"=1+2"_s);
    EXPECT_NE(field.clearButton(), nullptr);
}

TEST(TextWithFormulaInput, AnEqualsSignFurtherOnIsPlainText)
{
    Field field(QString(), false);
    test::typeText(field.edit(), u"a=b"_s);
    // Each keystroke reports the full text so far. The "=" comes second here, so no report is
    // flagged as a formula.
    EXPECT_EQ(field.changes,
        (std::vector<Change> { { u"a"_s, false }, { u"a="_s, false }, { u"a=b"_s, false } }));
    EXPECT_EQ(field.navigator->depth(), 1);
    EXPECT_FALSE(field.edit()->isReadOnly());
}

TEST(TextWithFormulaInput, TheCloseButtonEmptiesBackToText)
{
    Field field(u"=SUM(1)"_s, true);
    EXPECT_EQ(field.edit()->text(), u"SUM(1)"_s);
    QToolButton *clear = field.clearButton();
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->toolTip(), u"Clear formula"_s);
    test::tap(clear);
    EXPECT_EQ(field.changes, (std::vector<Change> { { QString(), false } }));
    EXPECT_EQ(field.edit()->text(), QString());
    EXPECT_FALSE(field.edit()->isReadOnly());
    EXPECT_FALSE(field.input->isFormula());
    EXPECT_EQ(field.clearButton(), nullptr);
}

TEST(TextWithFormulaInput, EqualsWithoutTheFormulaFlagStartsAsText)
{
    // The flag decides, not the text: "=A" stays whole and editable, although typing "=" first
    // would have opened the editor.
    Field field(u"=A"_s, false);
    EXPECT_EQ(field.edit()->text(), u"=A"_s);
    EXPECT_FALSE(field.edit()->isReadOnly());
}

TEST(TextWithFormulaInput, AFormulaWithoutEqualsShowsWholeAndSavesWithIt)
{
    Field field(u"1+2"_s, true);
    EXPECT_EQ(field.edit()->text(), u"1+2"_s);
    test::tap(field.edit());
    FormulaInput *editor = field.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->field()->ownerText(), u"1+2"_s);
    // Saving without an edit still turns the stored "1+2" into "=1+2", while the shown text stays
    // the same.
    test::tap(editor->scaffold()->saveButton());
    EXPECT_EQ(field.input->value(), u"=1+2"_s);
    EXPECT_EQ(field.edit()->text(), u"1+2"_s);
}

TEST(TextWithFormulaInput, CancelAfterTypingEqualsKeepsTheTypedFormula)
{
    Field field(u"x"_s, false);
    field.edit()->selectAll();
    // Only "=" is typed, and it replaces the selected "x". Without the selection it could land
    // after the "x" and count as plain text.
    test::typeText(field.edit(), u"=SUM("_s.left(1));
    FormulaInput *editor = field.editor();
    ASSERT_NE(editor, nullptr);
    test::tap(editor->scaffold()->cancelButton());
    EXPECT_EQ(field.navigator->depth(), 1);
    // Cancel drops the editor's work, not the "=" that had already been reported. A lone "=" is
    // shown as it is, since removing it would leave the field blank.
    EXPECT_EQ(field.input->value(), u"="_s);
    EXPECT_TRUE(field.input->isFormula());
    EXPECT_TRUE(field.edit()->isReadOnly());
    EXPECT_EQ(field.edit()->text(), u"="_s);
    // Tapping it opens the editor on the text after the "=".
    test::tap(field.edit());
    ASSERT_NE(field.editor(), nullptr);
    EXPECT_EQ(field.editor()->field()->ownerText(), QString());
    test::pressKey(field.editor()->field(), Qt::Key_Escape);
    settle();
}

TEST(TextWithFormulaInput, EnterOnAFormulaOpensTheEditor)
{
    Field field(u"=1"_s, true);
    field.edit()->setFocus();
    // The line edit is read-only for a formula, yet Return still opens the editor, as a tap does.
    test::pressKey(field.edit(), Qt::Key_Return);
    ASSERT_NE(field.editor(), nullptr);
    EXPECT_EQ(field.editor()->field()->ownerText(), u"1"_s);
}

} // namespace
} // namespace plenwick
