/*
 * Drives the settings page of add-column and update-column stages through its widgets and checks
 * both what it shows and what it writes to its config. The fixture opens a page on a navigator of
 * its own, and its helpers find widgets by object name, act on them and let events settle. Edits
 * land in the page's working copy, read through column() and updater(), while a save reaches the
 * tests through a callback that appends to `saved`. A test must open a page before it uses the
 * other helpers, since they go through `page` or `navigator`.
 */
#include "pipeline/model/stage_context_chain.h"
#include "pipeline/stages/add_column_config.h"
#include "pipeline/stages/update_column_config.h"
#include "ui/editor/column_stage_editors.h"
#include "ui/editor/column_value.h"
#include "ui/editor/editor_test_support.h"
#include "ui/editor/filter_widget.h"
#include "ui/editor/input_config.h"
#include "ui/editor/stage_config_widget.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/column_selector.h"
#include "ui/kit/date_filter.h"
#include "ui/kit/navigator.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/segmented_button.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/tap_field.h"
#include "ui/models/value_type_choice.h"
#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// Serialises the whole column, so a before-and-after comparison notices a change in whichever
// field the JSON contains.
std::string jsonOf(const TableColumn &column)
{
    return column.toJson().dump();
}

// The stage settings page of one add-column or update-column stage, in a navigator of its
// own over the editor's test table.
class ColumnStagePage : public testing::Test {
protected:
    // May be called more than once in a test. Each call replaces the navigator and looks `page` up
    // again, so widget pointers taken from the earlier page must not be used afterwards.
    void open(std::shared_ptr<StageConfig> config, StageType type, bool wide = true)
    {
        stage.type = type;
        stage.name = u"s"_s;
        stage.config = std::move(config);
        navigator = test::makeNavigator(wide ? QSize(1200, 900) : QSize(420, 800));
        StageContext context(table.columns, wide, nullptr, table.variables);
        outcome = test::watch(openStageSettings(navigator.get(), &stage, context,
            StageSettingsMode::edit, [this](QWidget *, PipelineStage done) -> QCoro::Task<void> {
                saved.push_back(done);
                co_return;
            }));
        settle();
        page = find<StageConfigWidget>(navigator.get(), u"stage_config"_s);
        // Ends only this helper on failure; the calling test goes on with a null page.
        ASSERT_TRUE(page);
    }
    void openAdd(TableColumn column, bool wide = true)
    {
        open(std::make_shared<AddColumnConfig>(std::move(column)), StageType::addColumn, wide);
    }
    void openUpdate(ColumnUpdater updater, bool wide = true)
    {
        open(std::make_shared<UpdateColumnConfig>(std::move(updater)), StageType::updateColumn,
            wide);
    }
    // The page's working copy of the column being edited.
    ColumnPtr column() const
    {
        // Reads the config from the page's model, not from the fixture's `stage`, which keeps the
        // stored version until a save. Anything that is not an add config is taken to be an update
        // config without a check, so only those two kinds may be open.
        const auto &config = page->model().stage().config;
        if (auto add = std::dynamic_pointer_cast<AddColumnConfig>(config))
            return add->column;
        return std::dynamic_pointer_cast<UpdateColumnConfig>(config)->updater.column;
    }
    // Returns a reference into the page's working config. It needs an open update-column page, as
    // the cast result is not checked.
    ColumnUpdater &updater() const
    {
        return std::dynamic_pointer_cast<UpdateColumnConfig>(page->model().stage().config)->updater;
    }
    // Searches from the navigator rather than the page, so it also reaches buttons on a sheet or
    // pick list lying on top.
    void press(const QString &key) { test::pressKey(navigator.get(), key); }
    bool shown(const QString &key) const
    {
        QWidget *widget = find(page, key);
        // Visibility is judged relative to the page: a widget counts as shown if neither it nor a
        // parent below the page is hidden. A widget that does not exist counts as not shown.
        return widget && widget->isVisibleTo(page);
    }
    QPushButton *saveButton() const { return page->scaffold()->saveButton(); }
    QWidget *top() const { return navigator->topContent(); }
    QStringList segmentKeys() const
    {
        QStringList keys;
        auto *choices = find<SegmentedButton>(page, u"value_type"_s);
        // Ends at the first null segment, so the list follows the order on screen; without a value
        // type control it stays empty.
        for (int i = 0; choices && choices->segment(i); ++i)
            keys.append(choices->segment(i)->objectName());
        return keys;
    }
    // Gives -1 when no segment is lit, as on an AI column.
    int litSegment() const { return find<SegmentedButton>(page, u"value_type"_s)->currentIndex(); }
    void chooseColumnType(const QString &label)
    {
        auto *dropdown = find<OutlinedDropdown>(page, u"column_type_input"_s);
        const int index = dropdown->items().indexOf(label);
        ASSERT_GE(index, 0);
        dropdown->comboBox()->setCurrentIndex(index);
        // Setting the index from code does not make QComboBox emit activated, which it reserves
        // for a user's choice, so the signal is sent by hand.
        Q_EMIT dropdown->comboBox()->activated(index);
        settle();
    }
    QLineEdit *valueField() const
    {
        auto *field = find<OutlinedTextField>(page, u"value_input_text_field"_s);
        // Null while the page shows another kind of value editor, such as a formula or a prompt.
        return field ? field->lineEdit() : nullptr;
    }
    void tapField(const QString &key)
    {
        // The tap goes to the line edit inside the field, as a user's would, and opens the page
        // behind it.
        test::tap(find<TapField>(page, key)->field()->lineEdit());
        settle();
    }

    // Opens the narrow layout's pick list of target columns.
    void pickTarget()
    {
        auto *selector = find<ColumnSelector>(page, u"update_column_select"_s);
        ASSERT_TRUE(selector && selector->field());
        test::tap(selector->field()->lineEdit());
        settle();
    }

    test::EditorTable table;
    PipelineStage stage;
    // Declared after the table and stage that its pages are opened on, so it is destroyed before
    // them.
    std::unique_ptr<Navigator> navigator;
    std::shared_ptr<test::Outcome> outcome;
    StageConfigWidget *page = nullptr;
    std::vector<PipelineStage> saved;
};

TEST_F(ColumnStagePage, ANewAddedColumnIsSavableFromItsFirstLetterAndTheNameFieldStays)
{
    open(std::make_shared<AddColumnConfig>(), StageType::addColumn);
    EXPECT_TRUE(find<AddColumnWidget>(page, u"add_column_widget"_s));
    // A fresh config has no column name, so there is nothing to save yet.
    EXPECT_FALSE(saveButton()->isEnabled());
    QLineEdit *name = find<OutlinedTextField>(page, u"column_name_input"_s)->lineEdit();
    name->setFocus();
    test::typeText(name, u"t"_s);
    settle();
    EXPECT_TRUE(saveButton()->isEnabled()) << "the first letter enables Save at once";
    test::typeText(name, u"otal"_s);
    settle();
    // Comparing pointers shows that the form was not rebuilt during typing; a new line edit would
    // lose the focus and the cursor position.
    EXPECT_EQ(find<OutlinedTextField>(page, u"column_name_input"_s)->lineEdit(), name);
    EXPECT_EQ(QApplication::focusWidget(), name) << "keystrokes never rebuild the field";
    EXPECT_EQ(column()->name, u"total"_s);
    EXPECT_EQ(segmentKeys(),
        (QStringList { u"value_type_text"_s, u"value_type_formula"_s, u"value_type_api"_s }));
    EXPECT_EQ(litSegment(), 0);
    press(u"save_button"_s);
    ASSERT_EQ(saved.size(), 1u);
    auto add = std::dynamic_pointer_cast<AddColumnConfig>(saved[0].config);
    EXPECT_EQ(add->column->name, u"total"_s);
}

struct ChoiceCase {
    const char *name;
    const char *typeLabel;
    // Object names of the expected segments from left to right; `lit` is an index into this list.
    QStringList keys;
    int lit;
};

void PrintTo(const ChoiceCase &c, std::ostream *out)
{
    *out << c.name;
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ValueTypeChoices : public ColumnStagePage, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(ValueTypeChoices, FollowTheAddedColumnsType)
{
    // Starts from a text column, so the "text" case picks the type that is already current, and
    // only the activated signal sent by the helper tells the page about it.
    openAdd(TableColumn(u"c"_s, ColumnType::text, u"c"_s));
    chooseColumnType(QString::fromLatin1(GetParam().typeLabel));
    EXPECT_EQ(segmentKeys(), GetParam().keys);
    EXPECT_EQ(litSegment(), GetParam().lit);
}

// The API choice belongs to text columns alone; number and date columns offer their plain value
// and a formula.
INSTANTIATE_TEST_SUITE_P(ColumnStagePage, ValueTypeChoices,
    testing::Values(ChoiceCase { "text", "text",
                        { u"value_type_text"_s, u"value_type_formula"_s, u"value_type_api"_s }, 0 },
        ChoiceCase { "number", "number", { u"value_type_number"_s, u"value_type_formula"_s }, 0 },
        ChoiceCase { "date", "date", { u"value_type_date"_s, u"value_type_formula"_s }, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ColumnStagePage, ATextFormulaColumnTurnedNumberStaysAFormulaWithItsEqualsSign)
{
    TableColumn spec(u"c"_s, ColumnType::text, u"c"_s);
    spec.changeInputType(InputType::formula);
    spec.value = u"=1+2"_s;
    openAdd(spec);
    EXPECT_EQ(litSegment(), 1);
    // The stored value carries the equals sign and the field leaves it out: "=1+2" is shown as
    // "1+2".
    EXPECT_EQ(find<TapField>(page, u"formula_input_text_field"_s)->text(), u"1+2"_s);
    chooseColumnType(u"number"_s);
    EXPECT_EQ(column()->type, ColumnType::number);
    EXPECT_TRUE(column()->formula);
    // Changing the type discards the body 1+2 but not the formula flag; a lone "=" is how an empty
    // formula is stored.
    EXPECT_EQ(column()->value, u"="_s);
    EXPECT_EQ(litSegment(), 1);
    EXPECT_EQ(find<TapField>(page, u"formula_input_text_field"_s)->text(), QString())
        << "the formula \"=\" shows an empty text";
}

TEST_F(ColumnStagePage, AnAiTextColumnShowsTheAiEditorWithNoChoiceLitUntilTextIsChosen)
{
    TableColumn spec(u"c"_s, ColumnType::text, u"c"_s);
    spec.changeInputType(InputType::ai);
    spec.autofill->prompt = u"Say {::COLUMN:nm}"_s;
    spec.autofill->saveContext = true;
    openAdd(spec);
    // The control offers text, formula and API, none of which stands for AI, so no segment may be
    // lit.
    EXPECT_EQ(litSegment(), -1);
    EXPECT_TRUE(shown(u"ai_mode"_s));
    EXPECT_EQ(find<SegmentedButton>(page, u"ai_mode"_s)->currentIndex(), 0);
    // The field shows a readable form of the prompt, with the column's name in place of its id nm,
    // while the stored reference is unchanged.
    EXPECT_EQ(find<TapField>(page, u"ai_input_text_field"_s)->text(), u"Say {COLUMN: Name}"_s);
    EXPECT_EQ(find<TapField>(page, u"ai_input_text_field"_s)->field()->lineEdit()->accessibleName(),
        u"Text Prompt"_s);
    EXPECT_TRUE(find<SwitchButton>(page, u"enable_context"_s)->isChecked());
    EXPECT_TRUE(shown(u"context_details"_s));

    find<SwitchButton>(page, u"enable_context"_s)->click();
    settle();
    EXPECT_FALSE(column()->autofill->saveContext);

    press(u"value_type_text"_s);
    // Choosing Text drops the whole autofill config, and the plain value field takes the place of
    // the AI editor.
    EXPECT_FALSE(column()->autofill);
    EXPECT_FALSE(shown(u"ai_mode"_s));
    ASSERT_TRUE(valueField());
    EXPECT_EQ(litSegment(), 0);
}

TEST_F(ColumnStagePage, SwitchingTextToImageAndBackGivesAFreshAutofill)
{
    TableColumn spec(u"c"_s, ColumnType::text, u"c"_s);
    spec.changeInputType(InputType::ai);
    spec.autofill->prompt = u"old prompt"_s;
    openAdd(spec);
    press(u"ai_mode_image"_s);
    // The two AI modes exclude each other: switching creates one config and clears the other.
    ASSERT_TRUE(column()->imagen);
    EXPECT_FALSE(column()->autofill);
    EXPECT_EQ(find<TapField>(page, u"ai_input_text_field"_s)->field()->lineEdit()->accessibleName(),
        u"Image Prompt"_s);
    EXPECT_FALSE(shown(u"enable_context"_s)) << "no context switch in Image mode";
    press(u"ai_mode_text"_s);
    ASSERT_TRUE(column()->autofill);
    // Comparing with a default config proves that neither the old prompt nor another setting comes
    // back after the round trip through Image.
    EXPECT_EQ(*column()->autofill, AutofillConfig());
    EXPECT_FALSE(column()->imagen);
    EXPECT_TRUE(shown(u"enable_context"_s));
}

TEST_F(ColumnStagePage, AnImageColumnOpensInImageModeWithoutTheContextTexts)
{
    TableColumn spec(u"c"_s, ColumnType::text, u"c"_s);
    // Only the image config is set, with no call to changeInputType, so its presence alone must
    // make the page open in Image mode.
    spec.imagen = ImagenConfig();
    spec.imagen->prompt = u"a cat"_s;
    openAdd(spec);
    EXPECT_EQ(find<SegmentedButton>(page, u"ai_mode"_s)->currentIndex(), 1);
    EXPECT_EQ(find<TapField>(page, u"ai_input_text_field"_s)->text(), u"a cat"_s);
    EXPECT_FALSE(shown(u"enable_context"_s));
    EXPECT_FALSE(shown(u"context_details"_s));
}

TEST_F(ColumnStagePage, TheNumberFieldRefusesASignAndStoresTheTypedText)
{
    openAdd(TableColumn(u"c"_s, ColumnType::number, u"c"_s));
    QLineEdit *field = valueField();
    ASSERT_TRUE(field);
    field->setFocus();
    test::typeText(field, u"-1.5"_s);
    // Just the minus is refused; the characters after it are still accepted, so typing "-1.5"
    // leaves "1.5" in both the field and the column.
    EXPECT_EQ(field->text(), u"1.5"_s);
    EXPECT_EQ(column()->value, u"1.5"_s);
    EXPECT_EQ(valueField(), field);
}

TEST_F(ColumnStagePage, ATextValueIsWrittenAsTyped)
{
    openAdd(TableColumn(u"c"_s, ColumnType::text, u"c"_s));
    valueField()->setFocus();
    // The counterpart to the number field: here the minus sign is ordinary text and must be kept.
    test::typeText(valueField(), u"hello -1"_s);
    EXPECT_EQ(column()->value, u"hello -1"_s);
}

TEST_F(ColumnStagePage, AFormulaSavedInTheEditorIsStoredWithItsEqualsSign)
{
    openAdd(TableColumn(u"c"_s, ColumnType::text, u"c"_s));
    press(u"value_type_formula"_s);
    // Choosing Formula stores the empty formula at once, before the formula page has been opened.
    EXPECT_EQ(column()->value, u"="_s);
    const int depth = navigator->depth();
    tapField(u"formula_input_text_field"_s);
    ASSERT_EQ(navigator->depth(), depth + 1);
    QWidget *input = find(top(), u"formula_input"_s);
    ASSERT_TRUE(input);
    input->setFocus();
    // Typed without an equals sign; saving adds it, so 1+2 is stored as "=1+2" and shown as "1+2"
    // again.
    test::typeText(input, u"1+2"_s);
    settle();
    test::tap(find<QPushButton>(top(), u"save_button"_s));
    settle();
    EXPECT_EQ(navigator->depth(), depth);
    EXPECT_EQ(column()->value, u"=1+2"_s);
    EXPECT_EQ(find<TapField>(page, u"formula_input_text_field"_s)->text(), u"1+2"_s);
}

TEST_F(ColumnStagePage, ADateColumnsValueFollowsTheDateEditor)
{
    TableColumn spec(u"c"_s, ColumnType::date, u"c"_s);
    spec.changeInputType(InputType::date);
    openAdd(spec);
    EXPECT_EQ(litSegment(), 0);
    auto *date = find<DateFilter>(page, u"date_filter"_s);
    ASSERT_TRUE(date);
    auto *kind = find<OutlinedDropdown>(date, u"date_kind"_s);
    ASSERT_TRUE(kind);
    const int before = column()->value.size();
    // A column switched to date input starts out with the value TODAY().
    EXPECT_EQ(column()->value, u"TODAY()"_s);
    // Only the signal is sent and the combo box's own index is left alone, so the editor has to
    // act on the index the signal carries, here that of the last kind.
    Q_EMIT kind->comboBox()->activated(kind->items().size() - 1);
    settle();
    EXPECT_NE(column()->value, u"TODAY()"_s);
    EXPECT_EQ(find<DateFilter>(page, u"date_filter"_s), date) << "the editor keeps its choice";
    (void)before;
}

TEST_F(ColumnStagePage, CancellingEachOpenedPageLeavesTheColumnUnchanged)
{
    struct Opening {
        const char *name;
        InputType type;
        const char *field;
    };
    // Each round opens a new stage page with another input type, so one kind of editor cannot
    // affect the next.
    for (const Opening &opening :
        { Opening { "formula", InputType::formula, "formula_input_text_field" },
            Opening { "webhook", InputType::api, "webhook_input_text_field" },
            Opening { "prompt", InputType::ai, "ai_input_text_field" } }) {
        SCOPED_TRACE(opening.name);
        TableColumn spec(u"c"_s, ColumnType::text, u"c"_s);
        spec.changeInputType(opening.type);
        openAdd(spec);
        const std::string before = jsonOf(*column());
        const int depth = navigator->depth();
        tapField(QString::fromLatin1(opening.field));
        ASSERT_EQ(navigator->depth(), depth + 1);
        test::tap(find<QPushButton>(top(), u"cancel_button"_s));
        settle();
        EXPECT_EQ(navigator->depth(), depth);
        // Merely opening an editor and leaving it must not write defaults or a reformatted value
        // into the column.
        EXPECT_EQ(jsonOf(*column()), before);
    }
}

TEST_F(ColumnStagePage, TheOpenedAiPagesSaveOnlyOnSave)
{
    for (const bool image : { false, true }) {
        SCOPED_TRACE(image ? "image" : "text");
        TableColumn spec(u"c"_s, ColumnType::text, u"c"_s);
        spec.changeInputType(InputType::ai);
        // Turns the AI column into an image column before the page opens, so that the same steps
        // run for both modes.
        if (image)
            chooseAiMode(spec, true);
        openAdd(spec);
        const std::string before = jsonOf(*column());
        const int depth = navigator->depth();
        tapField(u"ai_input_text_field"_s);
        ASSERT_EQ(navigator->depth(), depth + 1);
        // The page may be a descendant of the top widget or the top widget itself, so both places
        // are checked.
        ASSERT_TRUE(find(top(), image ? u"imagen_page"_s : u"prompt_page"_s)
            || top()->objectName() == (image ? u"imagen_page"_s : u"prompt_page"_s));
        test::tap(find<QPushButton>(top(), u"cancel_button"_s));
        settle();
        EXPECT_EQ(jsonOf(*column()), before) << "Cancel";
        tapField(u"ai_input_text_field"_s);
        // Saves without any edit, so the values checked below are those the opened page writes by
        // itself: size s1 for an image, temperature 0.7 for text.
        test::tap(find<QPushButton>(top(), u"save_button"_s));
        settle();
        EXPECT_EQ(navigator->depth(), depth);
        if (image) {
            ASSERT_TRUE(column()->imagen);
            EXPECT_EQ(column()->imagen->size, ImageSize::s1);
        } else {
            ASSERT_TRUE(column()->autofill);
            EXPECT_EQ(column()->autofill->temperature, 0.7);
        }
    }
}

TEST_F(ColumnStagePage, TheDetailsSheetOnlyCloses)
{
    TableColumn spec(u"c"_s, ColumnType::text, u"c"_s);
    spec.changeInputType(InputType::ai);
    openAdd(spec, false);
    const std::string before = jsonOf(*column());
    const int depth = navigator->depth();
    press(u"context_details"_s);
    ASSERT_EQ(navigator->depth(), depth + 1);
    auto *text = find<QLabel>(top(), u"context_details_text"_s);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->text().contains(u"Imagine you're playing a guessing game with a friend."_s));
    EXPECT_TRUE(text->text().contains(u"Benefits:"_s));
    EXPECT_TRUE(text->text().contains(u"Things to Consider:"_s));
    // Accepts a Cancel button that is missing as well as one that exists but is hidden.
    EXPECT_FALSE(find<QPushButton>(top(), u"cancel_button"_s)
        && find<QPushButton>(top(), u"cancel_button"_s)->isVisible());
    // The closing button has the key of a Save button but reads "Done", and tapping it must leave
    // the column's JSON as it was.
    auto *done = find<QPushButton>(top(), u"save_button"_s);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->text(), u"Done"_s);
    test::tap(done);
    settle();
    EXPECT_EQ(navigator->depth(), depth);
    EXPECT_EQ(jsonOf(*column()), before);
}

TEST_F(ColumnStagePage, ANewUpdateStageShowsNoValueEditorUntilAColumnIsChosen)
{
    // The narrow layout is needed because pickTarget() works through the field that opens the pick
    // list.
    openUpdate(ColumnUpdater(), false);
    EXPECT_TRUE(find<UpdateColumnWidget>(page, u"update_column_widget"_s));
    EXPECT_FALSE(shown(u"input_config"_s));
    EXPECT_FALSE(saveButton()->isEnabled());

    pickTarget();
    // Pick list rows are keyed by column id, so this chooses the column bd, which has the type
    // date.
    press(u"column_pick_bd"_s);
    EXPECT_EQ(column()->id, u"bd"_s);
    EXPECT_EQ(column()->type, ColumnType::date);
    EXPECT_TRUE(shown(u"input_config"_s));
    EXPECT_EQ(segmentKeys(), (QStringList { u"value_type_date"_s, u"value_type_formula"_s }))
        << "a date column offers Date and Formula";
    EXPECT_TRUE(saveButton()->isEnabled());
}

TEST_F(ColumnStagePage, ChoosingTheColumnAgainResetsTheValueAndRemovesTheFilter)
{
    TableColumn target(QString(), ColumnType::text, u"nm"_s);
    target.changeInputType(InputType::formula);
    target.value = u"=\"x\""_s;
    openUpdate(ColumnUpdater(target, FilterCondition(true)), false);
    EXPECT_TRUE(find<SwitchButton>(page, u"with_filter"_s)->isChecked());
    EXPECT_TRUE(shown(u"update_column_filter"_s));
    EXPECT_EQ(litSegment(), 1);

    pickTarget();
    // Picks the column that is already the target. This still counts as a new choice: the formula
    // is replaced by an empty plain value, and the filter goes along with it.
    press(u"column_pick_nm"_s);
    EXPECT_EQ(column()->id, u"nm"_s);
    EXPECT_FALSE(column()->formula);
    EXPECT_EQ(column()->value, QString());
    EXPECT_FALSE(updater().filter);
    EXPECT_FALSE(find<SwitchButton>(page, u"with_filter"_s)->isChecked());
    EXPECT_FALSE(shown(u"update_column_filter"_s));
    EXPECT_EQ(litSegment(), 0);
    ASSERT_TRUE(valueField());
}

TEST_F(ColumnStagePage, WithFilterAddsAValidEmptyGroupAndOffDropsAnInvalidOne)
{
    FilterCondition invalid(true);
    // The incomplete condition makes the group invalid, which in turn keeps Save disabled.
    invalid.conditions.push_back(FilterCondition(false)); // names no column
    openUpdate(ColumnUpdater(TableColumn(QString(), ColumnType::text, u"nm"_s), invalid));
    EXPECT_FALSE(saveButton()->isEnabled());
    find<SwitchButton>(page, u"with_filter"_s)->click();
    settle();
    EXPECT_FALSE(updater().filter);
    EXPECT_TRUE(saveButton()->isEnabled()) << "off enables Save at once";
    // Switching on again starts a new group instead of bringing the invalid one back. A group with
    // no conditions is valid, so Save stays enabled.
    find<SwitchButton>(page, u"with_filter"_s)->click();
    settle();
    ASSERT_TRUE(updater().filter);
    EXPECT_TRUE(updater().filter->group);
    EXPECT_TRUE(updater().filter->conditions.empty());
    EXPECT_TRUE(saveButton()->isEnabled());
    EXPECT_TRUE(shown(u"update_column_filter"_s));
}

TEST_F(ColumnStagePage, TheFilterSectionEmbedsTheFilterTreeWithItsAdditions)
{
    FilterCondition filter(true);
    FilterCondition leaf(false);
    leaf.columnId = u"nm"_s;
    leaf.value = u"x"_s;
    filter.conditions.push_back(leaf);
    // This local hides the fixture's updater() method, which is why the check on the page's copy
    // below goes through this->.
    const ColumnUpdater updater(TableColumn(QString(), ColumnType::text, u"nm"_s), filter);
    openUpdate(updater, true);
    auto *tree = find<FilterWidget>(page, u"filter_widget"_s);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->embedded());
    EXPECT_FALSE(tree->nested());
    EXPECT_TRUE(shown(u"condition_0"_s));
    EXPECT_TRUE(shown(u"update_add_condition"_s));
    EXPECT_TRUE(shown(u"update_add_condition_group"_s));
    // The wide layout has separate buttons for a condition and a group; the narrow one has a
    // single add button that opens the condition editor on top.
    EXPECT_FALSE(find(page, u"update_add"_s));
    press(u"condition_delete_0"_s);
    // Deleting the last condition leaves an empty group in place; it does not switch the filter
    // off.
    EXPECT_TRUE(this->updater().filter->conditions.empty());

    openUpdate(updater, false);
    EXPECT_FALSE(find(page, u"update_add_condition"_s));
    const int depth = navigator->depth();
    press(u"update_add"_s);
    EXPECT_EQ(navigator->depth(), depth + 1);
    EXPECT_TRUE(find(top(), u"condition_editor"_s));
}

TEST_F(ColumnStagePage, CancellingTheStagePageLeavesTheStoredColumnAlone)
{
    TableColumn spec(u"c"_s, ColumnType::text, u"c"_s);
    spec.value = u"keep"_s;
    openAdd(spec);
    valueField()->setFocus();
    test::typeText(valueField(), u"!"_s);
    press(u"cancel_button"_s);
    EXPECT_TRUE(saved.empty());
    // Looks at the fixture's own stage, not at column(): the typed "!" went into the page's
    // working copy, which Cancel discards without running the save callback.
    EXPECT_EQ(std::dynamic_pointer_cast<AddColumnConfig>(stage.config)->column->value, u"keep"_s);
}

} // namespace
} // namespace plenwick
