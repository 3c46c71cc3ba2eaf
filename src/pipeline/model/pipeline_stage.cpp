#include "pipeline/model/pipeline_stage.h"

#include "pipeline/model/export_table.h"
#include "pipeline/model/json_fields.h"

namespace plenwick {

namespace {
StageConfigCodec &codec()
{
    static StageConfigCodec current;
    return current;
}
} // namespace

void setStageConfigCodec(StageConfigCodec replacement)
{
    codec() = std::move(replacement);
}

const StageConfigCodec &stageConfigCodec()
{
    return codec();
}

PipelineStage PipelineStage::fromJson(const JsonReader &json)
{
    PipelineStage stage;
    stage.name = json.requiredText("name");
    stage.description = json.requiredText("description");
    stage.type = json.requiredEnum<StageType>("type");
    const JsonReader raw = json.requiredObject("rawConfig");
    stage.rawConfig = raw.json();
    stage.saveAs = json.nullableText("saveAs");
    stage.applyMain = json.nullableBool("applyMain");
    if (codec().read)
        stage.config = codec().read(stage.type, raw);
    return stage;
}

Json PipelineStage::toJson()
{
    if (config && codec().write)
        rawConfig = codec().write(*config);
    return Json{{"name", jsonText(name)},
                {"description", jsonText(description)},
                {"type", jsonEnum(type)},
                {"rawConfig", rawConfig},
                {"saveAs", jsonText(saveAs)},
                {"applyMain", jsonOptional(applyMain)}};
}

bool PipelineStage::forksMainTable() const
{
    return applyMain == false && saveAs && !saveAs->isEmpty() && *saveAs != mainTableName;
}

} // namespace plenwick
