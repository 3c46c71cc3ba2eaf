/*
 * Builds one filter, one sort and one group stage by operating the settings page, then compares
 * each saved stage's JSON text with a fixture file. The tests open the page in add mode, choose a
 * type, fill in the sheets and save, which puts the stage into saved. expectFixture then compares
 * the text and checks that reading the JSON back and writing it again changes nothing.
 */
#include "pipeline/model/json_read.h"
#include "pipeline/stages/group_config.h"
#include "ui/editor/stage_kind_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

// Gives an empty string when the file cannot be opened, which makes the caller's comparison fail
// and name the fixture. Trimming keeps a final line break in the file from counting as a
// difference.
QString fixture(const QString &name)
{
    // A relative source path is relative to the build folder, the test binary's parent.
    QString source = QString::fromUtf8(__FILE__);
    if (QFileInfo(source).isRelative())
        source = QCoreApplication::applicationDirPath() + u"/../"_s + source;
    QFile file(QFileInfo(source).dir().filePath(u"fixtures/"_s + name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// The saved stage's document, as stored, and read back.
void expectFixture(PipelineStage &stage, const QString &name, const QString &randomId = {})
{
    QString stored = QString::fromStdString(writeJson(stage.toJson()));
    // An empty id must be skipped: QString::replace with an empty search text would insert RANDOM
    // between all characters.
    if (!randomId.isEmpty())
        stored.replace(randomId, u"RANDOM"_s);
    EXPECT_EQ(stored.toStdString(), fixture(name).toStdString()) << name.toStdString();
    // The round trip uses the untouched document, with the real id, because the replacement above
    // is only for the text comparison.
    const Json json = stage.toJson();
    PipelineStage back = PipelineStage::fromJson(JsonReader(json));
    EXPECT_EQ(writeJson(back.toJson()), writeJson(json));
}

class StageFixtures : public test::StageKindPage, public testing::Test {
protected:
    void choose(StageType type)
    {
        press(u"select_stage_type"_s);
        press(u"stage_type_"_s + QString::fromLatin1(enumName(type)));
    }
};

TEST_F(StageFixtures, AFilterStage)
{
    // No stage is passed in, so the page starts a new one.
    open(nullptr, StageSettingsMode::add, true);
    choose(StageType::filter);
    action(u"Add condition group"_s);
    action(u"Add condition"_s);
    chooseColumn(u"condition_column"_s, u"score"_s);
    chooseIn(u"condition_operator"_s, 3);
    typeInto(u"condition_value"_s, u"10"_s);
    press(u"save_button"_s);
    // The press before this saved the inner condition; this one leaves the group's dialog by
    // Cancel. The fixture therefore also pins down what a cancelled group dialog leaves in the
    // stage.
    press(u"cancel_button"_s);
    action(u"Add condition"_s);
    chooseColumn(u"condition_column"_s, u"Name"_s);
    press(u"condition_use_var"_s);
    chooseIn(u"condition_variable"_s, 0);
    press(u"save_button"_s);
    press(u"save_button"_s);
    // One save must have been recorded, no more, before the first is read.
    ASSERT_EQ(saved.size(), 1u);
    expectFixture(saved[0], u"filter_stage.json"_s);
}

TEST_F(StageFixtures, ASortStage)
{
    open(nullptr, StageSettingsMode::add, true);
    choose(StageType::sort);
    action(u"Add condition"_s);
    chooseColumn(u"sort_column"_s, u"Name"_s);
    chooseIn(u"sort_order"_s, 1);
    press(u"save_button"_s);
    press(u"save_button"_s);
    ASSERT_EQ(saved.size(), 1u);
    expectFixture(saved[0], u"sort_stage.json"_s);
}

TEST_F(StageFixtures, AGroupStage)
{
    open(nullptr, StageSettingsMode::add, true);
    choose(StageType::group);
    action(u"Add group column"_s);
    press(u"column_pick_nm"_s);
    action(u"Add aggregation"_s);
    typeInto(u"agg_name"_s, u"total"_s);
    chooseColumn(u"agg_source"_s, u"score"_s);
    chooseIn(u"agg_function"_s, 2);
    press(u"save_button"_s);
    press(u"save_button"_s);
    ASSERT_EQ(saved.size(), 1u);
    // The cast relies on the type chosen above. It is needed to reach the aggregation's id, which
    // differs from run to run and is masked in the comparison.
    const auto group = std::static_pointer_cast<GroupConfig>(saved[0].config);
    ASSERT_EQ(group->aggs.size(), 1u);
    expectFixture(saved[0], u"group_stage.json"_s, group->aggs[0].id);
}

} // namespace
} // namespace plenwick
