/*
 * Tests the page that asks for a pipeline's variables before a run: which input it accepts, when
 * the user may go on, and where the values end up. A helper struct opens the page over a shown
 * window and shares one runtime config with it, so a test can prepare values beforehand and read
 * back what the page wrote. The tests cover ordinary runs, which store their settings, shared
 * runs, which do not, stage tests, which only close the page, and a save that fails.
 */
#include "pipeline/io/empty_processor.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "ui/kit/date_filter.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/switch_button.h"
#include "ui/run/run_dialog.h"
#include "ui/run/run_flow_support.h"
#include "ui/run/variable_input.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// Types each character as a key press, so the field's filter sees it.
void typeKeys(QLineEdit *edit, const QString &text)
{
    // Qt's key codes for letters and digits equal the upper-case character, so "a" is sent as the
    // code of "A" with the text "a". sendEvent delivers each press before it returns, which keeps
    // the characters in order.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
    settle();
}

// The id is the key in the config and, after "var_", the key of the control. The name differs from
// it on purpose in form, as in "var r" for "r", so a label that showed the id would be noticed.
ColumnPtr variable(const QString &id, ColumnType type)
{
    return std::make_shared<TableColumn>(u"var "_s + id, type, id);
}

// A variable page over an empty table of two rows, pushed over the list of a shown root.
struct VariablePage {
    // Only a reference: the shell must be declared before the page and outlive it.
    test::Shell &shell;
    std::unique_ptr<Plenwick> root;
    PipelineDetail detail = test::runnablePipeline(u"Variables"_s);
    // Shared with the page, which writes each entry into it; this is how stored() sees what was
    // typed without a save.
    std::shared_ptr<RuntimeConfig> config = std::make_shared<RuntimeConfig>();
    std::shared_ptr<test::Outcome> pushed;

    explicit VariablePage(test::Shell &s) : shell(s), root(s.showRoot())
    {
        // The empty table takes its size from here, which is why the run dialog later reports two
        // rows.
        config->loadConfig.rowCount = 2;
    }

    // Call it after detail and config are set up, since the page is built from them here. Returns
    // null when the page did not appear, so tests assert the result.
    VariableInput *open()
    {
        // The watched outcome lets a test see when the page has been closed.
        pushed = test::watch(pushWidget(root->home(), false,
            new VariableInput({ detail, config, std::make_shared<EmptyProcessorService>(),
                shell.servicePack.get(), false })));
        settle();
        return qobject_cast<VariableInput *>(test::openDialog(*root, u"variable_input"_s));
    }

    // Looks the control up afresh on each call and gives null when there is none of that type and
    // key, which some tests use to show that a variable is not asked for.
    template <typename T = QWidget> T *control(const QString &key)
    {
        return find<T>(test::openDialog(*root, u"variable_input"_s), key);
    }
    // Needs the page to be open, because the button is used without a check.
    bool nextEnabled() { return control(u"save_button"_s)->isEnabled(); }
    // The marker text keeps a missing entry apart from one that holds an empty text.
    QString stored(const QString &key)
    {
        const QString *value = config->variables.find(key);
        return value ? *value : u"<none>"_s;
    }
};

TEST(VariableInput, NumberFieldsRefuseLettersAndNeedADecimalNumber)
{
    test::Shell shell;
    VariablePage page(shell);
    page.detail.input.variables = { variable(u"n"_s, ColumnType::number) };
    ASSERT_TRUE(page.open());
    auto *field = page.control<OutlinedTextField>(u"var_n"_s);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->errorText(), u""_s);
    EXPECT_FALSE(page.nextEnabled());
    // The letters are refused one by one while digits and comma pass, so "a1b,5x" leaves "1,5".
    typeKeys(field->lineEdit(), u"a1b,5x"_s);
    EXPECT_EQ(field->text(), u"1,5"_s);
    // An entry is written to the config even while it is not valid; it is the button that holds
    // the user back, as a comma does not make a decimal number.
    EXPECT_EQ(page.stored(u"n"_s), u"1,5"_s);
    EXPECT_FALSE(page.nextEnabled());
    // Cleared first, as the keys would otherwise be added to "1,5".
    field->lineEdit()->clear();
    typeKeys(field->lineEdit(), u"-12.5"_s);
    EXPECT_TRUE(page.nextEnabled());
    EXPECT_TRUE(shell.eventNames().contains(u"OpenVariableInput"_s));
}

TEST(VariableInput, OptionsAndAStaleOption)
{
    test::Shell shell;
    VariablePage page(shell);
    auto region = variable(u"r"_s, ColumnType::text);
    region->options = QStringList { u"north"_s, u"south"_s };
    page.detail.input.variables = { region };
    // A value from an earlier run that is no longer among the options.
    page.config->variables.set(u"r"_s, u"west"_s);
    ASSERT_TRUE(page.open());
    auto *dropdown = page.control<OutlinedDropdown>(u"var_r"_s);
    ASSERT_TRUE(dropdown);
    EXPECT_EQ(dropdown->items(), (QStringList { u"north"_s, u"south"_s }));
    // The stale value is neither shown nor replaced by the first option: nothing is selected, and
    // the user has to choose.
    EXPECT_EQ(dropdown->comboBox()->currentIndex(), -1);
    EXPECT_EQ(dropdown->label(), u"variable: var r"_s);
    EXPECT_FALSE(page.nextEnabled());
    dropdown->comboBox()->setCurrentIndex(1);
    // Qt emits activated only for choices by the user, so after setting the index the test sends
    // it itself.
    Q_EMIT dropdown->comboBox()->activated(1);
    settle();
    EXPECT_EQ(page.stored(u"r"_s), u"south"_s);
    EXPECT_TRUE(page.nextEnabled());
}

TEST(VariableInput, DeletedVariablesAreDroppedAndADateStoresItsTimeFlag)
{
    test::Shell shell;
    VariablePage page(shell);
    page.detail.input.variables = { variable(u"d"_s, ColumnType::date) };
    // Neither key belongs to a variable of the pipeline any more; the time flag has to go together
    // with its value.
    page.config->variables.set(u"old"_s, u"x"_s);
    page.config->variables.set(u"old->wt"_s, u"TRUE"_s);
    ASSERT_TRUE(page.open());
    EXPECT_EQ(page.stored(u"old"_s), u"<none>"_s);
    EXPECT_EQ(page.stored(u"old->wt"_s), u"<none>"_s);
    // A new date variable has the empty text, which counts as given.
    EXPECT_TRUE(page.nextEnabled());
    auto *filter = page.control<DateFilter>(u"var_d"_s);
    ASSERT_TRUE(filter);
    QComboBox *kind = find<OutlinedDropdown>(filter, u"date_kind"_s)->comboBox();
    EXPECT_EQ(kind->currentIndex(), -1);
    // The index of a kind is its DateValue.
    kind->setCurrentIndex(int(DateValue::exact));
    Q_EMIT kind->activated(int(DateValue::exact));
    settle();
    // Choosing the exact kind writes a date at once, together with the flag that says it has no
    // time.
    EXPECT_TRUE(page.stored(u"d"_s).startsWith(u"DATE("_s));
    EXPECT_EQ(page.stored(u"d->wt"_s), u"FALSE"_s);
    find<SwitchButton>(filter, u"include_time"_s)->click();
    settle();
    EXPECT_EQ(page.stored(u"d->wt"_s), u"TRUE"_s);
    // The editor stays the one that was made.
    EXPECT_EQ(page.control<DateFilter>(u"var_d"_s), filter);
    test::pressKey(page.root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*page.root) == u"run_dialog"_s; }));
    auto *dialog = qobject_cast<RunWidget *>(page.root->navigator()->topContent());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->rowCount(), 2);
    // The flag has to reach the run as well as the stored settings, or the chosen time would be
    // lost on the way.
    EXPECT_EQ(*dialog->variables().find(u"d->wt"_s), u"TRUE"_s);
    const auto stored = test::storedRuntime(shell, page.detail.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored->variables.find(u"d->wt"_s), u"TRUE"_s);
}

struct VariableInputSharedCase {
    const char *name;
    const char *preset; // the preset of the text variable "t"
};

void PrintTo(const VariableInputSharedCase &c, std::ostream *os)
{
    *os << c.name;
}

class VariableSharedRuns : public testing::TestWithParam<VariableInputSharedCase> {};

// With a share in the config, a variable that has a preset gets no field, and what is typed for
// the others goes into the share.
TEST_P(VariableSharedRuns, AskOnlyForTheOpenVariableAndStoreNothing)
{
    test::Shell shell;
    VariablePage page(shell);
    page.detail.input.variables
        = { variable(u"t"_s, ColumnType::text), variable(u"n"_s, ColumnType::number) };
    page.config->share = Share();
    page.config->share->variables["t"] = GetParam().preset;
    ASSERT_TRUE(page.open());
    EXPECT_FALSE(page.control(u"var_t"_s));
    auto *field = page.control<OutlinedTextField>(u"var_n"_s);
    ASSERT_TRUE(field);
    // Only the number is missing; the preset variable does not hold the user back.
    EXPECT_FALSE(page.nextEnabled());
    typeKeys(field->lineEdit(), u"42"_s);
    EXPECT_TRUE(page.nextEnabled());
    test::pressKey(page.root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topName(*page.root) == u"run_dialog"_s; }));
    EXPECT_EQ(page.config->share->variables["n"], "42");
    // Going on must leave the preset as the share gave it.
    EXPECT_EQ(page.config->share->variables["t"], GetParam().preset);
    auto *dialog = qobject_cast<RunWidget *>(page.root->navigator()->topContent());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(*dialog->variables().find(u"n"_s), u"42"_s);
    // A shared run leaves no settings behind for the pipeline.
    EXPECT_FALSE(test::storedRuntime(shell, page.detail.id));
}

INSTANTIATE_TEST_SUITE_P(VariableInput, VariableSharedRuns,
    testing::Values(VariableInputSharedCase { "one_of_two_preset", "north" },
        VariableInputSharedCase { "empty_preset", "" }),
    [](const auto &info) { return std::string(info.param.name); });

// A stage test has no run dialog to go on to: saving closes the page, sets testReady and leaves
// the list as the only page.
TEST(VariableInput, InAStageTestItOnlyMarksTheTestReady)
{
    test::Shell shell;
    VariablePage page(shell);
    page.detail.input.variables = { variable(u"t"_s, ColumnType::text) };
    page.config->isTest = true;
    page.config->variables.set(u"t"_s, u"given"_s);
    ASSERT_TRUE(page.open());
    EXPECT_EQ(page.control<OutlinedTextField>(u"var_t"_s)->text(), u"given"_s);
    test::pressKey(page.root.get(), u"save_button"_s);
    // Closing ends the watched push, so this waits for the page itself to finish.
    ASSERT_TRUE(test::waitUntil([&] { return page.pushed->done; }));
    EXPECT_TRUE(page.config->testReady);
    EXPECT_EQ(page.root->navigator()->depth(), 1);
    EXPECT_TRUE(shell.eventNames().contains(u"FinishVariableInput"_s));
}

TEST(VariableInput, AFailingSaveKeepsTheValuesAndLeavesNoLoader)
{
    FakeService service;
    test::Shell shell({}, {}, service.baseAddress());
    runTask(shell.servicePack->setToken(u"token"_s));
    VariablePage page(shell);
    page.detail.input.variables = { variable(u"t"_s, ColumnType::text) };
    // Added after the variables are set, so that the service's copy includes them.
    service.addPipeline(page.detail.id, page.detail.toJson());
    ASSERT_TRUE(page.open());
    auto *field = page.control<OutlinedTextField>(u"var_t"_s);
    typeKeys(field->lineEdit(), u"kept"_s);
    // Stopped only after the page has opened, so it is the save that fails and not the opening.
    service.stop();
    test::pressKey(page.root.get(), u"save_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !test::errorText(*page.root).isEmpty(); }));
    // More than one error may be waiting, so they are dismissed until none is left.
    while (!test::errorText(*page.root).isEmpty())
        test::dismissError(*page.root);
    ASSERT_TRUE(test::waitUntil([&] { return !test::hasLoader(*page.root); }));
    settle();
    EXPECT_EQ(test::topName(*page.root), u"variable_input"_s);
    // The field pointer from before the save can still be used, because the page was never
    // replaced.
    EXPECT_EQ(field->text(), u"kept"_s);
    EXPECT_EQ(page.stored(u"t"_s), u"kept"_s);
    EXPECT_TRUE(page.nextEnabled());
}

} // namespace
} // namespace plenwick
