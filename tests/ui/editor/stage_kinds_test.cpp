// Every stage kind has every part: its stored name, its reader, a fresh config and whether it
// uses AI text (the engine's row), its screen texts and pictures, and its editor.
#include "pipeline/model/enums.h"
#include "pipeline/model/stage_config.h"
#include "pipeline/stages/stage_kinds.h"
#include "pipeline/stages/stage_registry.h"
#include "ui/editor/stage_editors.h"
#include "ui/models/stage_config_model.h"
#include "ui/models/stage_kind_texts.h"

#include <gtest/gtest.h>
#include <string>
#include <typeinfo>
#include <vector>

namespace plenwick {
namespace {

// Counts up from 0, so it relies on the enum's values having no gaps below stageTypeCount. A kind
// added within that count is tested without a change here.
std::vector<StageType> everyStageType()
{
    std::vector<StageType> types;
    for (size_t i = 0; i < stageTypeCount; ++i)
        types.push_back(StageType(i));
    return types;
}

class EveryKind : public testing::TestWithParam<StageType> {};

TEST_P(EveryKind, HasItsNameAndEngineParts)
{
    const StageType type = GetParam();
    const StageKind &kind = stageKind(type);
    EXPECT_EQ(kind.type, type);
    EXPECT_FALSE(kind.name().empty());
    // The name must lead back to the same type, so two kinds sharing a name would fail for at
    // least one of them.
    EXPECT_EQ(enumFromName<StageType>(kind.name()), type);
    // These three are checked for being set before the next test calls them.
    EXPECT_TRUE(kind.read);
    EXPECT_TRUE(kind.freshConfig);
    EXPECT_TRUE(kind.usesAiText);
}

TEST_P(EveryKind, ReadsBackItsFreshConfig)
{
    const StageKind &kind = stageKind(GetParam());
    const std::shared_ptr<StageConfig> fresh = kind.freshConfig();
    ASSERT_TRUE(fresh);
    // Compares the pointers, not the contents: two stages sharing one config would change together
    // when either is edited.
    EXPECT_NE(fresh, kind.freshConfig()) << "every new stage starts with a config of its own";
    EXPECT_FALSE(kind.usesAiText(*fresh));
    // typeid on a dereferenced pointer gives the object's real class, so this shows that the
    // screen's fresh config is of the same class as the engine's.
    EXPECT_EQ(typeid(*freshStageConfig(kind.type)), typeid(*fresh));
    const Json stored = fresh->toJson();
    const std::shared_ptr<StageConfig> read = kind.read(JsonReader(stored));
    ASSERT_TRUE(read);
    EXPECT_EQ(typeid(*read), typeid(*fresh));
    // Writing the config that was read must give the same JSON, so no field may be lost or altered
    // on the way.
    EXPECT_EQ(read->toJson(), stored);
    // Stored stages are read through the same row.
    const StageConfigReader *registered = stageConfigReader(kind.type);
    // The lookup can give no reader at all or an empty one; both are ruled out before the call.
    ASSERT_TRUE(registered && *registered);
    const std::shared_ptr<StageConfig> viaRegistry = (*registered)(JsonReader(stored));
    ASSERT_TRUE(viaRegistry);
    EXPECT_EQ(typeid(*viaRegistry), typeid(*fresh));
}

// Text counts as filled when the pointer is set and the first character is not the terminator; the
// order keeps a null pointer from being read.
bool filled(const char16_t *text)
{
    return text && *text;
}

TEST_P(EveryKind, HasItsScreenTextsAndPictures)
{
    const StageKindTexts &texts = stageKindTexts(GetParam());
    EXPECT_EQ(texts.type, GetParam());
    EXPECT_TRUE(filled(texts.label)) << "label";
    EXPECT_TRUE(filled(texts.description)) << "description";
    EXPECT_TRUE(filled(texts.picture)) << "picture";
    EXPECT_TRUE(filled(texts.resultPicture)) << "resultPicture";
}

TEST_P(EveryKind, HasItsEditor)
{
    const StageEditor &editor = stageEditor(GetParam());
    // Only the presence of both functions is checked; neither is called.
    EXPECT_TRUE(editor.render);
    EXPECT_TRUE(editor.actions);
}

// The enum name becomes the test's suffix, so a failure shows which kind lacks a part.
INSTANTIATE_TEST_SUITE_P(StageKinds, EveryKind, testing::ValuesIn(everyStageType()),
    [](const testing::TestParamInfo<StageType> &info) {
        return std::string(enumName(info.param));
    });

} // namespace
} // namespace plenwick
