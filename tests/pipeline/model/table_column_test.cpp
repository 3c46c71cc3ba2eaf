/*
 * Checks how a table column is copied, reset, switched to another input type and given an id. The
 * tests of copying, resetting and switching start from one column with its optional parts filled
 * in, so that a part that is shared or wrongly kept shows up as a difference. The id tests swap
 * the source of random numbers and put the former one back, because later ids are drawn from it
 * too.
 */
#include "pipeline/model/random_id.h"
#include "pipeline/model/table_column.h"

#include <gtest/gtest.h>
#include <set>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

TableColumn fullColumn()
{
    // The id is given, not drawn, so that two calls build the same column. The clone test relies
    // on this when it compares its source with a fresh one.
    TableColumn column(u"A"_s, ColumnType::text, u"abc123"_s);
    column.value = u"v"_s;
    column.formula = true;
    column.extra = true;
    column.format = u"@"_s;
    column.locale = u"de-DE"_s;
    column.autofill = AutofillConfig { 0.2, 50, u"p"_s, true };
    column.imagen = ImagenConfig { u"img"_s, u"neg"_s, ImageSize::s3, 9, true };
    column.webhook = WebhookConfig::defaultNew();
    column.webhook->headers.set(u"H"_s, u"1"_s);
    column.options = QStringList { u"x"_s, u"y"_s };
    return column;
}

TEST(TableColumn, CloneSharesNothingMutable)
{
    const TableColumn source = fullColumn();
    TableColumn copy = source.clone();
    EXPECT_EQ(copy, source);
    // Each change goes into a nested part of the copy. Had clone() shared it, the source would now
    // show three options, two headers, the changed prompt or no negative prompt.
    copy.options->push_back(u"z"_s);
    copy.webhook->headers.set(u"H2"_s, u"2"_s);
    copy.autofill->prompt = u"changed"_s;
    copy.imagen->negativePrompt.reset();
    EXPECT_EQ(source.options->size(), 2);
    EXPECT_EQ(source.webhook->headers.size(), 1);
    EXPECT_EQ(source.autofill->prompt, u"p"_s);
    EXPECT_EQ(source.imagen->negativePrompt, u"neg"_s);
    EXPECT_EQ(source, fullColumn());
}

TEST(TableColumn, ResetClearsOnlyTheValueSource)
{
    TableColumn column = fullColumn();
    column.reset();
    EXPECT_EQ(column.value, u""_s);
    EXPECT_FALSE(column.formula);
    EXPECT_FALSE(column.autofill);
    EXPECT_FALSE(column.imagen);
    EXPECT_FALSE(column.webhook);
    EXPECT_EQ(column.id, u"abc123"_s);
    EXPECT_EQ(column.name, u"A"_s);
    EXPECT_TRUE(column.extra);
    EXPECT_EQ(column.format, u"@"_s);
    EXPECT_EQ(column.locale, u"de-DE"_s);
    EXPECT_EQ(column.options->size(), 2);
}

struct InputTypeCase {
    InputType kind;
    QString value;
    bool formula;
    bool autofill;
    bool webhook;
};

class ChangeInputTypeCases : public testing::TestWithParam<InputTypeCase> {};

TEST_P(ChangeInputTypeCases, SetsTheColumnUpForTheKind)
{
    const InputTypeCase &c = GetParam();
    TableColumn column = fullColumn();
    // The kinds include text and date, so a switch that also adjusted the type would fail the
    // check for number below.
    column.type = ColumnType::number;
    column.changeInputType(c.kind);
    EXPECT_EQ(column.value, c.value);
    EXPECT_EQ(column.formula, c.formula);
    EXPECT_EQ(bool(column.autofill), c.autofill);
    EXPECT_EQ(bool(column.webhook), c.webhook);
    EXPECT_FALSE(column.imagen);
    EXPECT_EQ(column.type, ColumnType::number); // never changed here
    if (c.autofill) {
        // The column came in with 0.2, 50, "p" and true, so equality with these values proves that
        // the old config was replaced and not kept.
        EXPECT_EQ(*column.autofill, (AutofillConfig { 0.7, 1000, u""_s, false }));
    }
    if (c.webhook) {
        EXPECT_EQ(*column.webhook, WebhookConfig::defaultNew());
    }
}

// A formula starts as "=" with the flag set, whereas a date is the text TODAY() with the flag off.
INSTANTIATE_TEST_SUITE_P(TableColumn, ChangeInputTypeCases,
    testing::Values(InputTypeCase { InputType::text, u""_s, false, false, false },
        InputTypeCase { InputType::number, u""_s, false, false, false },
        InputTypeCase { InputType::ai, u""_s, false, true, false },
        InputTypeCase { InputType::formula, u"="_s, true, false, false },
        InputTypeCase { InputType::date, u"TODAY()"_s, false, false, false },
        InputTypeCase { InputType::api, u""_s, false, false, true }));

TEST(TableColumn, WebhookDefaults)
{
    const WebhookConfig hook = WebhookConfig::defaultNew();
    EXPECT_EQ(hook.method, WebhookMethod::get);
    EXPECT_EQ(hook.url, u""_s);
    EXPECT_TRUE(hook.headers.isEmpty());
    EXPECT_EQ(hook.valueType, WebhookValueType::content);
    EXPECT_EQ(hook.sleep, 0);
    EXPECT_EQ(hook.timeout, 5000);
    EXPECT_EQ(hook.jsonPath, u""_s);
    EXPECT_FALSE(hook.strip);
}

TEST(TableColumn, NewColumnDrawsSixUrlSafeCharacters)
{
    std::set<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const TableColumn column(u"A"_s, ColumnType::date);
        ASSERT_EQ(column.id.size(), 6);
        for (const QChar c : column.id) {
            EXPECT_TRUE((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
                || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_')
                << int(c.unicode());
        }
        seen.insert(column.id);
        EXPECT_FALSE(column.formula);
        EXPECT_FALSE(column.extra);
        EXPECT_FALSE(column.options);
    }
    // Six places with 64 characters each give about 69 billion ids, so a repeat among 200 is very
    // unlikely. The bound still leaves room for nine.
    EXPECT_GT(seen.size(), 190u);
}

TEST(TableColumn, RandomSourceIsReplaceable)
{
    const RandomSource previous = setRandomIdSource([](uint32_t bound) { return bound - 1; });
    EXPECT_EQ(randomId(), u"______"_s);
    setRandomIdSource([](uint32_t) { return 62u; });
    EXPECT_EQ(randomId(), u"------"_s);
    // Without this, later ids would all be hyphens.
    setRandomIdSource(previous);
    EXPECT_NE(randomId(), u"------"_s);
}

TEST(Enumerations, NamesAndTextForms)
{
    EXPECT_EQ(enumText(StageType::addColumn), u"StageType.addColumn"_s);
    // The underscore only keeps the enumerator clear of the C++ keyword, so the text form leaves
    // it out.
    EXPECT_EQ(enumText(WebhookMethod::delete_), u"WebhookMethod.delete"_s);
    EXPECT_EQ(enumFromName<InvalidOp>("setEmptyD"), InvalidOp::setEmptyD);
    EXPECT_FALSE(enumFromName<InvalidOp>("SetEmptyD"));
    EXPECT_EQ(imageSizeInfo(ImageSize::sz).width, 1173);
    EXPECT_EQ(webhookMethodName(WebhookMethod::patch), u"PATCH"_s);
}

} // namespace
