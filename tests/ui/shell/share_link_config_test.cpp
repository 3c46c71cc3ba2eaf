// The share-link form over a Share it edits in place, with a clipboard that records.
#include "ui/kit/clipboard.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/shell/identity_fixture.h"
#include "ui/shell/share_link_config.h"
#include "ui/ui_test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// Keeps each copied text in order, so a test can check how many copies were made as well as what
// they held.
class RecordingClipboard : public Clipboard {
public:
    QStringList texts;
    void setText(const QString &text) override { texts << text; }
};

// Takes the id first, while TableColumn takes name, type, id. The share's variables are keyed by
// this id, not by the name.
ColumnPtr variable(const QString &id, ColumnType type, const QString &name)
{
    return std::make_shared<TableColumn>(name, type, id);
}

// Tests set up `share` before open() to choose the form's starting state and read it afterwards to
// see the edits. The widget holds the same Share object, so a change shows there without any save.
struct Form {
    std::shared_ptr<Share> share = std::make_shared<Share>();
    PipelineDetail detail;
    std::shared_ptr<RecordingClipboard> board = std::make_shared<RecordingClipboard>();
    // Declared last and so destroyed first, before the share and the detail it was built from.
    std::unique_ptr<ShareLinkConfig> form;

    explicit Form(std::vector<ColumnPtr> variables = {})
    {
        setClipboard(board);
        setShareLinkSite(u"https://site.example"_s);
        detail.uid = u"uid-42"_s;
        detail.input.variables = std::move(variables);
    }
    // The clipboard is shared by the whole process, so the recording one is taken out again before
    // the next test.
    ~Form() { setClipboard({}); }

    ShareLinkConfig *open()
    {
        // A second call would replace the widget, leaving pointers from visible() dangling.
        form = std::make_unique<ShareLinkConfig>(share, detail, false);
        form->resize(480, 900);
        form->show();
        settle();
        return form.get();
    }

    // The visible widget of that name in the form's current content.
    template <typename T = QWidget> T *visible(const QString &name) const
    {
        // findChildren also returns hidden widgets, so the first match by name is not enough.
        // isVisibleTo asks only about the levels up to the form, whatever the state of the window
        // itself.
        for (T *widget : form->findChildren<T *>(name))
            if (widget->isVisibleTo(form.get()))
                return widget;
        return nullptr;
    }

    void toggle(const QString &name)
    {
        // The button is looked up on each call, so no pointer is held across a change in the
        // form's content.
        auto *button = visible<QAbstractButton>(name);
        ASSERT_TRUE(button) << name.toStdString();
        button->click();
        settle();
    }
};

// The save hint is tied to the first change, not to the current state: it is absent at first,
// appears with the first toggle and stays when sharing goes off and on again.
TEST(ShareLinkConfig, TheLinkShowsOnlyWhileEnabledAndTheHintStays)
{
    Form form;
    form.open();
    EXPECT_FALSE(form.visible(u"share_link_field"_s));
    EXPECT_FALSE(form.visible(u"share_save_hint"_s));
    form.toggle(u"enable_share"_s);
    EXPECT_TRUE(form.share->enable);
    auto *link = form.visible<OutlinedTextField>(u"share_link_field"_s);
    ASSERT_TRUE(link);
    // The link is the site set in Form's constructor, then "/share/", then the detail's uid.
    EXPECT_EQ(link->text(), u"https://site.example/share/uid-42"_s);
    EXPECT_TRUE(form.visible(u"share_save_hint"_s));
    form.toggle(u"enable_share"_s);
    EXPECT_FALSE(form.share->enable);
    EXPECT_FALSE(form.visible(u"share_link_field"_s));
    EXPECT_TRUE(form.visible(u"share_save_hint"_s));
    form.toggle(u"enable_share"_s);
    EXPECT_TRUE(form.visible(u"share_save_hint"_s));
}

TEST(ShareLinkConfig, CopyPutsExactlyTheLinkOnTheClipboard)
{
    Form form;
    form.share->enable = true;
    form.open();
    EXPECT_FALSE(form.visible(u"share_save_hint"_s)); // already on: no hint
    auto *copy = form.visible<QPushButton>(u"copy_share_link"_s);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text(), u"Copy"_s);
    copy->click();
    settle();
    // Comparing the whole list proves that a single click copied once and added nothing around the
    // link.
    EXPECT_EQ(form.board->texts, QStringList { u"https://site.example/share/uid-42"_s });
    EXPECT_EQ(copy->text(), u"Copied"_s);
}

// `typed` goes into the row field and `rowCount` is what the share must then hold; `name` ends up
// in the test's name.
struct RowCase {
    const char *name;
    const char *typed;
    int64_t rowCount;
};

class RowCount : public testing::TestWithParam<RowCase> {};

TEST_P(RowCount, AFixedEmptyTableTakesTheTypedCountOrAHundred)
{
    Form form;
    // Seven is neither expected result, so a count that was never updated would fail both cases.
    form.share->rowCount = 7;
    form.open();
    EXPECT_FALSE(form.visible(u"empty_rows_input"_s));
    auto *type = form.visible<OutlinedDropdown>(u"share_input_type"_s);
    ASSERT_TRUE(type);
    EXPECT_EQ(type->currentText(), u"File"_s);
    type->setCurrentText(u"Empty Table (Fixed row count)"_s);
    // The selection is made from code, so the chosen signal is emitted by hand to stand for the
    // user's pick.
    Q_EMIT type->chosen(u"Empty Table (Fixed row count)"_s);
    settle();
    EXPECT_EQ(form.share->inputType, ShareInputType::emptyFix);
    auto *rows = form.visible<OutlinedTextField>(u"empty_rows_input"_s);
    ASSERT_TRUE(rows);
    // Changing the input type keeps the stored count and shows it in the new field.
    EXPECT_EQ(rows->text(), u"7"_s);
    rows->setText(QString::fromLatin1(GetParam().typed));
    // No settle() comes between the edit and this check, so the form has to write the count at
    // once. Clearing the field gives 100, and "25" gives 25.
    EXPECT_EQ(form.share->rowCount, GetParam().rowCount);
}

INSTANTIATE_TEST_SUITE_P(ShareLinkConfig, RowCount,
    testing::Values(RowCase { "cleared", "", 100 }, RowCase { "typed", "25", 25 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ShareLinkConfig, WithoutVariablesTheHeadingAndNotesButNoCard)
{
    Form form;
    form.open();
    QStringList texts;
    // Hidden labels are collected too, so this checks that the texts exist, not that they can be
    // seen. The two notes are matched by their opening words only.
    for (auto *label : form.form->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(u"User Input variables"_s));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
        [](const QString &text) { return text.startsWith(u"Remember: Disabling clone"_s); }));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
        [](const QString &text) { return text.startsWith(u"When running this shared"_s); }));
    EXPECT_FALSE(form.visible(u"share_variable_switch"_s));
}

// An entry in `variables` means the owner fixes the value; no entry means the visitor is asked.
// Switching off adds "v1" with an empty text, typing makes it "Paris", and switching on again
// removes the entry along with its text.
TEST(ShareLinkConfig, AVariableSwitchedOffGetsAnEntryAndAnEditor)
{
    Form form({ variable(u"v1"_s, ColumnType::text, u"City"_s) });
    form.open();
    EXPECT_FALSE(form.visible(u"share_variable_value"_s));
    form.toggle(u"share_variable_switch"_s);
    EXPECT_EQ(form.share->variables, Json({ { "v1", "" } }));
    auto *value = form.visible<OutlinedTextField>(u"share_variable_value"_s);
    ASSERT_TRUE(value);
    value->setText(u"Paris"_s);
    EXPECT_EQ(form.share->variables, Json({ { "v1", "Paris" } }));
    form.toggle(u"share_variable_switch"_s);
    // The result must be an empty object. A null Json would not compare equal to it.
    EXPECT_EQ(form.share->variables, Json::object());
    EXPECT_FALSE(form.visible(u"share_variable_value"_s));
}

TEST(ShareLinkConfig, ANumberVariableRefusesSignsAndLetters)
{
    Form form({ variable(u"n1"_s, ColumnType::number, u"Count"_s) });
    // The entry exists before the form opens, so the value editor is there from the start without
    // a toggle.
    form.share->variables["n1"] = "";
    form.open();
    auto *value = form.visible<OutlinedTextField>(u"share_variable_value"_s);
    ASSERT_TRUE(value);
    value->lineEdit()->setFocus();
    // Single key presses go through the line edit's input checks, which setting the text from code
    // could bypass. From "-1a2.5" the minus and the "a" are refused, leaving "12.5", which is
    // stored as text and not as a number.
    for (const QChar typed : u"-1a2.5"_s)
        test::keyClick(value->lineEdit(), Qt::Key(typed.toUpper().unicode()), QString(typed));
    EXPECT_EQ(value->text(), u"12.5"_s);
    EXPECT_EQ(form.share->variables, Json({ { "n1", "12.5" } }));
}

struct FlagCase {
    const char *name;
    const char *formula;
    const char *flag;
};

class DateFlag : public testing::TestWithParam<FlagCase> {};

// The flag is the text "TRUE" or "FALSE", not a bool. DATE with three arguments has no time and
// gives "FALSE", five arguments give "TRUE", and the relative TODAY() and an empty formula give
// "FALSE".
TEST_P(DateFlag, AnExactDateWithATimeOfDayIsTrue)
{
    EXPECT_EQ(dateWithTimeFlag(QString::fromLatin1(GetParam().formula)),
        QString::fromLatin1(GetParam().flag));
}

INSTANTIATE_TEST_SUITE_P(ShareLinkConfig, DateFlag,
    testing::Values(FlagCase { "date", "DATE(2024,3,5)", "FALSE" },
        FlagCase { "dateTime", "DATE(2024,3,5,10,30)", "TRUE" },
        FlagCase { "relative", "TODAY()", "FALSE" }, FlagCase { "empty", "", "FALSE" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
