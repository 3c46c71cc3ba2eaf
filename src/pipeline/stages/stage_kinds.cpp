#include "pipeline/stages/stage_kinds.h"

#include "pipeline/model/random_id.h"
#include "pipeline/model/table_column.h"
#include "pipeline/stages/add_column_config.h"
#include "pipeline/stages/filter_config.h"
#include "pipeline/stages/group_config.h"
#include "pipeline/stages/sort_config.h"
#include "pipeline/stages/update_column_config.h"

namespace plenwick {

namespace {

// The reader of a config kind whose static `fromJson` gives a shared config.
template <class Config> std::shared_ptr<StageConfig> readShared(const JsonReader &json)
{
    return Config::fromJson(json);
}

// The reader of a config kind whose static `fromJson` gives the config by value.
template <class Config> std::shared_ptr<StageConfig> readValue(const JsonReader &json)
{
    return std::make_shared<Config>(Config::fromJson(json));
}

template <class Config> std::shared_ptr<StageConfig> freshDefault()
{
    return std::make_shared<Config>();
}

// A text column with an empty name and a new random id.
TableColumn freshColumn()
{
    return TableColumn(QString(), ColumnType::text, randomId());
}

bool noAiText(const StageConfig &)
{
    return false;
}

bool columnUsesAiText(const ColumnPtr &column)
{
    return column && column->autofill;
}

constexpr std::array<StageKind, stageTypeCount> kinds = { {
    { StageType::filter, &readShared<FilterConfig>, &freshDefault<FilterConfig>, &noAiText },
    { StageType::sort, &readShared<SortConfig>, &freshDefault<SortConfig>, &noAiText },
    { StageType::addColumn, &readValue<AddColumnConfig>,
        [] {
            return std::shared_ptr<StageConfig>(std::make_shared<AddColumnConfig>(freshColumn()));
        },
        [](const StageConfig &config) {
            const auto *add = dynamic_cast<const AddColumnConfig *>(&config);
            return add && columnUsesAiText(add->column);
        } },
    { StageType::updateColumn, &readValue<UpdateColumnConfig>,
        [] {
            return std::shared_ptr<StageConfig>(
                std::make_shared<UpdateColumnConfig>(ColumnUpdater(freshColumn())));
        },
        [](const StageConfig &config) {
            const auto *update = dynamic_cast<const UpdateColumnConfig *>(&config);
            return update && columnUsesAiText(update->updater.column);
        } },
    { StageType::group, &readShared<GroupConfig>, &freshDefault<GroupConfig>, &noAiText },
} };

// A row left out, out of order or without a part fails the build.
constexpr bool complete()
{
    for (size_t i = 0; i < kinds.size(); ++i) {
        const StageKind &kind = kinds[i];
        if (kind.type != StageType(i) || !kind.read || !kind.freshConfig || !kind.usesAiText)
            return false;
    }
    return true;
}
// Under AddressSanitizer a function's address is not known while compiling, so only the
// ordinary builds check it.
#ifndef __SANITIZE_ADDRESS__
static_assert(complete(), "every StageType has one complete row, in declaration order");
#endif

} // namespace

const std::array<StageKind, stageTypeCount> &stageKinds()
{
    return kinds;
}

const StageKind &stageKind(StageType type)
{
    return kinds[size_t(type)];
}

} // namespace plenwick
