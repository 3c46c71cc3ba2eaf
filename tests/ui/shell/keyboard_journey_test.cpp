#include "ui/editor/pipeline_edit.h"
#include "ui/kit/navigator.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/run/run_flow_support.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// Keys go where a keyboard sends them: to the widget that has the focus.
QWidget *focused()
{
    return QApplication::focusWidget();
}

void key(Qt::Key pressed)
{
    ASSERT_TRUE(focused()) << "nothing has the keyboard";
    QTest::keyClick(focused(), pressed);
    settle();
}

void type(const QString &text)
{
    ASSERT_TRUE(focused()) << "nothing has the keyboard";
    QTest::keyClicks(focused(), text);
    settle();
}

// Tab until the keyboard is on the control called name; false when Tab never gets there.
bool tabTo(const QString &name)
{
    for (int presses = 0; presses < 60; ++presses) {
        if (focused() && focused()->objectName() == name)
            return true;
        if (!focused())
            return false;
        QTest::keyClick(focused(), Qt::Key_Tab);
        settle();
    }
    return false;
}

// The text field called name (a kit field or its editor) has the keyboard.
bool typingInto(const QString &name)
{
    QWidget *at = focused();
    for (; at; at = at->parentWidget()) {
        if (at->objectName() == name)
            return true;
    }
    return false;
}

PipelineEdit *editorOf(Plenwick &root)
{
    return qobject_cast<PipelineEdit *>(root.navigator()->topContent());
}

// The narrow editor's tab called title, chosen with the arrow keys on its tab bar.
void showTab(const QString &title)
{
    ASSERT_TRUE(tabTo(u"tab_bar"_s));
    auto *bar = qobject_cast<QTabBar *>(focused());
    ASSERT_TRUE(bar);
    for (int presses = 0; presses < bar->count() && bar->tabText(bar->currentIndex()) != title;
         ++presses)
        key(Qt::Key_Right);
    ASSERT_EQ(bar->tabText(bar->currentIndex()), title);
}

class KeyboardJourney : public testing::Test {
protected:
    void SetUp() override
    {
        root = shell.showRoot({ 420, 800 });
        root->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
        ASSERT_TRUE(test::waitUntil([&] {
            PipelineList *list = test::listOf(*root);
            return list && !list->isLoading();
        }));
    }

    // From the empty list: Tab to "Create a New Pipeline", Space, the name, Enter.
    void createPipeline(const QString &name)
    {
        ASSERT_TRUE(tabTo(u"add_pipeline_l"_s));
        key(Qt::Key_Space);
        ASSERT_EQ(test::topName(*root), u"adaptive_sheet"_s);
        ASSERT_TRUE(typingInto(u"pipeline_name_input"_s)) << "the sheet opens in its first field";
        type(name);
        key(Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return editorOf(*root) != nullptr; }));
    }

    // The Input tab's "+" and, on its sheet, "Add column": the column sheet, its name typed.
    void openColumnSheet(const QString &name)
    {
        ASSERT_TRUE(tabTo(u"Add column/Add variable/Load columns from file"_s));
        key(Qt::Key_Space);
        ASSERT_EQ(test::topName(*root), u"action_sheet"_s);
        ASSERT_TRUE(tabTo(u"Add column"_s));
        key(Qt::Key_Space);
        ASSERT_TRUE(find(root->navigator()->topContent(), u"column_edit_sheet"_s));
        ASSERT_TRUE(typingInto(u"edit_name_input"_s)) << "the sheet opens in its first field";
        type(name);
    }

    test::Shell shell;
    std::unique_ptr<Plenwick> root;
};

TEST_F(KeyboardJourney, CreateAPipelineAddAColumnAndAnOutput)
{
    createPipeline(u"Orders"_s);
    PipelineEdit *edit = editorOf(*root);
    EXPECT_EQ(edit->detail()->name, u"Orders"_s);

    openColumnSheet(u"customer"_s);
    key(Qt::Key_Return);
    ASSERT_EQ(editorOf(*root), edit) << "Enter saved and closed the sheet";
    ASSERT_EQ(edit->detail()->input.columns.size(), 1u);
    EXPECT_EQ(edit->detail()->input.columns[0]->name, u"customer"_s);

    showTab(u"Output"_s);
    ASSERT_TRUE(tabTo(u"Add output"_s));
    key(Qt::Key_Space);
    ASSERT_TRUE(typingInto(u"file_name_input"_s)) << "the page opens in its first field";
    type(u"orders"_s);
    key(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return editorOf(*root) == edit; }));
    ASSERT_EQ(edit->detail()->exports.size(), 1u);
    EXPECT_EQ(edit->detail()->exports[0].fileName, u"orders"_s);

    // The store holds what the keyboard made.
    const PipelineDetail stored = test::storedPipeline(shell, edit->detail()->id);
    EXPECT_EQ(stored.name, u"Orders"_s);
    ASSERT_EQ(stored.input.columns.size(), 1u);
    EXPECT_EQ(stored.input.columns[0]->name, u"customer"_s);
    ASSERT_EQ(stored.exports.size(), 1u);
    EXPECT_EQ(stored.exports[0].fileName, u"orders"_s);
}

TEST_F(KeyboardJourney, EscapeCancelsTheSheetAndThePage)
{
    createPipeline(u"Orders"_s);
    PipelineEdit *edit = editorOf(*root);
    const QWidget *plus = nullptr;

    openColumnSheet(u"customer"_s);
    key(Qt::Key_Escape);
    ASSERT_EQ(editorOf(*root), edit);
    EXPECT_TRUE(edit->detail()->input.columns.empty());
    plus = find(edit, u"Add column/Add variable/Load columns from file"_s);
    EXPECT_EQ(focused(), plus) << "the keyboard is back where it was";

    showTab(u"Output"_s);
    ASSERT_TRUE(tabTo(u"Add output"_s));
    key(Qt::Key_Space);
    ASSERT_TRUE(typingInto(u"file_name_input"_s));
    type(u"orders"_s);
    key(Qt::Key_Escape);
    ASSERT_EQ(editorOf(*root), edit);
    EXPECT_TRUE(edit->detail()->exports.empty());
}

TEST_F(KeyboardJourney, EnterInAMultiLineFieldMakesANewLine)
{
    ASSERT_TRUE(tabTo(u"add_pipeline_l"_s));
    key(Qt::Key_Space);
    type(u"Orders"_s);
    key(Qt::Key_Tab);
    ASSERT_TRUE(typingInto(u"pipeline_desc_input"_s));
    type(u"first"_s);
    key(Qt::Key_Return);
    type(u"second"_s);
    ASSERT_EQ(test::topName(*root), u"adaptive_sheet"_s) << "the sheet stays open";
    auto *description = find<OutlinedTextField>(root.get(), u"pipeline_desc_input"_s);
    EXPECT_EQ(description->text(), u"first\nsecond"_s);
    key(Qt::Key_Escape);
    EXPECT_EQ(root->navigator()->depth(), 1);
}

} // namespace
} // namespace plenwick
