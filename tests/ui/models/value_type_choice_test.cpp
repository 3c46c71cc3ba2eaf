/*
 * Pins how a column's settings map to the single input type shown in the editor, and what each way
 * of changing that type keeps or clears. A column can carry a formula flag and several filler
 * configs at once, so the table cases fix which one wins. The later tests change a column's type,
 * switch its AI mode or derive an update target, then read the fields back to show that no stale
 * setting survives.
 */
#include "ui/models/choice_labels.h"
#include "ui/models/value_type_choice.h"

#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

// One column state and the input type it should be shown as; setUp edits a freshly built column
// before the check.
struct CurrentCase {
    const char *name;
    ColumnType type;
    std::function<void(TableColumn &)> setUp;
    InputType current;
};

void PrintTo(const CurrentCase &c, std::ostream *out)
{
    *out << c.name;
}

class CurrentTypes : public testing::TestWithParam<CurrentCase> {};

TEST_P(CurrentTypes, FollowTheColumnSpec)
{
    TableColumn column(u"c"_s, GetParam().type, u"c"_s);
    GetParam().setUp(column);
    EXPECT_EQ(currentInputType(column), GetParam().current);
}

// A real no-op rather than an empty std::function, because the test calls setUp in every case and
// calling an empty one throws.
const auto nothing = [](TableColumn &) {};
const auto formula = [](TableColumn &c) { c.changeInputType(InputType::formula); };

INSTANTIATE_TEST_SUITE_P(ValueTypeChoice, CurrentTypes,
    testing::Values(CurrentCase { "plainText", ColumnType::text, nothing, InputType::text },
        CurrentCase { "textFormula", ColumnType::text, formula, InputType::formula },
        CurrentCase { "webhook", ColumnType::text,
            [](TableColumn &c) { c.changeInputType(InputType::api); }, InputType::api },
        CurrentCase { "autofill", ColumnType::text,
            [](TableColumn &c) { c.changeInputType(InputType::ai); }, InputType::ai },
        CurrentCase { "imagen", ColumnType::text, [](TableColumn &c) { c.imagen = ImagenConfig(); },
            InputType::ai },
        CurrentCase { "aiOverWebhookAndFormula", ColumnType::text,
            [](TableColumn &c) {
                // The fields are set directly instead of through changeInputType, so that all
                // three are present at the same time. The AI config must win over the webhook, and
                // the webhook over the formula.
                c.formula = true;
                c.webhook = WebhookConfig();
                c.autofill = AutofillConfig();
            },
            InputType::ai },
        CurrentCase { "webhookOverFormula", ColumnType::text,
            [](TableColumn &c) {
                c.formula = true;
                c.webhook = WebhookConfig();
            },
            InputType::api },
        CurrentCase { "number", ColumnType::number, nothing, InputType::number },
        CurrentCase { "numberFormula", ColumnType::number, formula, InputType::formula },
        CurrentCase { "numberWithAiLeftOver", ColumnType::number,
            [](TableColumn &c) { c.autofill = AutofillConfig(); }, InputType::number },
        CurrentCase { "date", ColumnType::date,
            [](TableColumn &c) { c.changeInputType(InputType::date); }, InputType::date },
        CurrentCase { "dateFormula", ColumnType::date, formula, InputType::formula }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ValueTypeChoice, ChoicesByColumnTypeNeverOfferAi)
{
    // The order of each list matters too, since the vectors are compared element by element.
    EXPECT_EQ(valueTypeChoices(ColumnType::text),
        (std::vector { InputType::text, InputType::formula, InputType::api }));
    EXPECT_EQ(valueTypeChoices(ColumnType::number),
        (std::vector { InputType::number, InputType::formula }));
    EXPECT_EQ(
        valueTypeChoices(ColumnType::date), (std::vector { InputType::date, InputType::formula }));
    const QStringList labels { inputTypeLabel(InputType::text), inputTypeLabel(InputType::number),
        inputTypeLabel(InputType::ai), inputTypeLabel(InputType::formula),
        inputTypeLabel(InputType::date), inputTypeLabel(InputType::api) };
    EXPECT_EQ(labels,
        (QStringList { u"Text"_s, u"Number"_s, u"AI"_s, u"Formula"_s, u"Date"_s, u"API"_s }));
}

TEST(ValueTypeChoice, ChangingAnAddedColumnsTypeKeepsAFormulaAndDropsFillersItCannotShow)
{
    TableColumn column(u"c"_s, ColumnType::text, u"c"_s);
    column.changeInputType(InputType::formula);
    column.value = u"=1+1"_s;
    column.format = u"0.00"_s;
    column.locale = u"de"_s;
    // Going from text to number keeps the formula flag but not its content: "=1+1" shrinks to a
    // bare "=", and the format and locale of the old type are emptied.
    changeAddedColumnType(column, ColumnType::number);
    EXPECT_EQ(column.type, ColumnType::number);
    EXPECT_TRUE(column.formula);
    EXPECT_EQ(column.value, u"="_s);
    EXPECT_TRUE(column.format.isEmpty());
    EXPECT_TRUE(column.locale.isEmpty());
    EXPECT_EQ(currentInputType(column), InputType::formula);

    // Both non-text types are tried with all three fillers set, because each filler has to be
    // dropped on its own. No formula was set here, so the value ends empty instead of "=".
    for (const ColumnType type : { ColumnType::number, ColumnType::date }) {
        TableColumn filled(u"f"_s, ColumnType::text, u"f"_s);
        filled.imagen = ImagenConfig();
        filled.webhook = WebhookConfig();
        filled.autofill = AutofillConfig();
        changeAddedColumnType(filled, type);
        EXPECT_FALSE(filled.autofill || filled.imagen || filled.webhook)
            << "a non-text column would still request and spend tokens";
        EXPECT_EQ(filled.value, QString());
    }
    // In the other direction the date text is dropped as well, so "TODAY()" does not turn into
    // literal text, and no formula flag appears.
    TableColumn text(u"t"_s, ColumnType::date, u"t"_s);
    text.value = u"TODAY()"_s;
    changeAddedColumnType(text, ColumnType::text);
    EXPECT_EQ(text.value, QString());
    EXPECT_FALSE(text.formula);
}

TEST(ValueTypeChoice, AiModesStartAfresh)
{
    TableColumn column(u"c"_s, ColumnType::text, u"c"_s);
    column.changeInputType(InputType::ai);
    // Writing through autofill relies on changeInputType having just created the config for the AI
    // type.
    column.autofill->prompt = u"old"_s;
    column.autofill->saveContext = true;
    EXPECT_FALSE(imageMode(column));
    chooseAiMode(column, true);
    // An ASSERT, because the config is dereferenced below and a failed check has to end the test
    // first.
    ASSERT_TRUE(column.imagen);
    EXPECT_FALSE(column.autofill);
    EXPECT_EQ(*column.imagen, ImagenConfig());
    EXPECT_TRUE(imageMode(column));
    // Going back to text mode builds a default autofill config; the prompt "old" and the
    // saveContext flag set above must not return.
    chooseAiMode(column, false);
    EXPECT_FALSE(column.imagen);
    ASSERT_TRUE(column.autofill);
    EXPECT_EQ(*column.autofill, AutofillConfig()) << "the earlier prompt is gone";
    EXPECT_EQ(column.autofill->temperature, 0.7);
    EXPECT_EQ(column.autofill->maxOutputTokens, 1000);
}

TEST(ValueTypeChoice, AnUpdateTargetStartsFromDefaults)
{
    TableColumn chosen(u"Birthday"_s, ColumnType::date, u"bd"_s);
    chosen.value = u"TODAY()"_s;
    chosen.format = u"yyyy"_s;
    // Only the id and type of the chosen column carry over. Its name, value and format are left
    // behind, so the update does not begin with the existing column's content.
    const TableColumn target = freshUpdateTarget(chosen);
    EXPECT_EQ(target.id, u"bd"_s);
    EXPECT_EQ(target.type, ColumnType::date);
    EXPECT_EQ(target.name, QString());
    EXPECT_EQ(target.value, QString());
    EXPECT_TRUE(target.format.isEmpty());
    EXPECT_FALSE(target.formula || target.autofill || target.imagen || target.webhook);
}

} // namespace
} // namespace plenwick
