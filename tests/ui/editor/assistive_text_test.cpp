/*
 * Checks that text put into a field through its accessible interface has the same effect as typed
 * text. Each test runs once for every entry in the table of ways. put() changes the field, lets
 * events settle and checks the field's own text; the test then looks for the effect behind it,
 * such as an enabled Save button, a stored name or a change signal.
 */
#include "ui/editor/export_config_page.h"
#include "ui/editor/text_with_formula_input.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/shell/edit_name.h"
#include "ui/shell/pin_code_field.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// The ways assistive tools (voice control, dictation) put text into a field: through the
// field's accessible interface, never through its keys.
struct AssistiveWay {
    const char *name;
    std::function<void(QAccessibleInterface *field, const QString &text)> put;
};

void PrintTo(const AssistiveWay &c, std::ostream *os)
{
    *os << c.name;
}

const AssistiveWay ways[] = {
    { "insert_text",
        [](QAccessibleInterface *field, const QString &text) {
            // Inserting removes nothing, so this way gives the same result as the other two only
            // on a field that starts empty.
            field->editableTextInterface()->insertText(0, text);
        } },
    { "replace_text",
        [](QAccessibleInterface *field, const QString &text) {
            // The range runs from 0 up to the current length, so all the old text is replaced.
            const int length = field->textInterface()->characterCount();
            field->editableTextInterface()->replaceText(0, length, text);
        } },
    { "set_value",
        [](QAccessibleInterface *field, const QString &text) {
            field->setText(QAccessible::Value, text);
        } },
};

void put(const AssistiveWay &way, QLineEdit *field, const QString &text)
{
    // Qt keeps ownership of the interface it returns, so it is not deleted here.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
    ASSERT_TRUE(accessible);
    ASSERT_TRUE(accessible->editableTextInterface());
    way.put(accessible, text);
    settle();
    ASSERT_EQ(field->text(), text) << "the field shows it";
}

class AssistiveText : public testing::TestWithParam<AssistiveWay> {};

TEST_P(AssistiveText, TheExportPagesFileNameReachesTheOutput)
{
    StageContext ctx({ std::make_shared<TableColumn>(u"region"_s, ColumnType::text, u"r"_s) }, true,
        nullptr, {});
    ctx.tables = { { mainTableName, ctx.columns } };
    auto navigator = test::makeNavigator({ 1200, 900 });
    std::vector<ExportConfig> saved;
    auto *page = new pages::ExportConfig(
        std::nullopt, ctx, [&](QWidget *, ExportConfig output) -> QCoro::Task<void> {
            saved.push_back(output);
            co_return;
        });
    navigator->push(page);
    settle();
    QPushButton *save = page->scaffold()->saveButton();
    // Save is off while there is no file name, so its turning on below shows that the page noticed
    // the change.
    ASSERT_FALSE(save->isEnabled());
    auto *fileName = find<TextWithFormulaInput>(page, u"file_name_input"_s);
    put(GetParam(), fileName->field()->lineEdit(), u"greetings"_s);
    // The page's config must follow the field before Save is pressed, not be read from it at
    // saving.
    EXPECT_EQ(page->config().fileName, u"greetings"_s);
    ASSERT_TRUE(save->isEnabled());
    save->click();
    settle();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].fileName, u"greetings"_s);
}

TEST_P(AssistiveText, TheNameSheetsNameEnablesSave)
{
    test::Shell shell;
    auto navigator = test::makeNavigator();
    QString savedName;
    // The task ends only when the sheet closes, so it is watched and not waited for while the test
    // works the sheet. The callback returns SaveResult::close, which closes the sheet and
    // completes the outcome.
    const auto outcome = test::watch(editName(navigator.get(), *shell.servicePack,
        { .isNew = true }, [&](QString name, QString, bool) -> QCoro::Task<SaveResult> {
            savedName = name;
            co_return SaveResult::close;
        }));
    settle();
    auto *field = find<OutlinedTextField>(navigator.get(), u"pipeline_name_input"_s);
    QPushButton *save = find<QPushButton>(navigator.get(), u"save_button"_s);
    ASSERT_FALSE(save->isEnabled());
    put(GetParam(), field->lineEdit(), u"Orders"_s);
    ASSERT_TRUE(save->isEnabled());
    save->click();
    settle();
    EXPECT_TRUE(outcome->done);
    EXPECT_EQ(savedName, u"Orders"_s);
}

TEST_P(AssistiveText, AVerificationCodeCellCounts)
{
    PinCodeField code;
    QStringList changes;
    QObject::connect(
        &code, &PinCodeField::codeChanged, [&](const QString &now) { changes.append(now); });
    code.show();
    put(GetParam(), code.cell(0), u"7"_s);
    EXPECT_EQ(code.code(), u"7"_s);
    // The list must hold "7" alone, so a way that also signalled an empty code in between would
    // fail.
    EXPECT_EQ(changes, QStringList { u"7"_s });
}

// The entry's name becomes part of the test's name, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ways, AssistiveText, testing::ValuesIn(ways),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
