#pragma once

#include "pipeline/model/enums.h"
#include "platform/json_writer.h"

#include <QString>
#include <optional>

namespace plenwick {

class JsonReader;

// AI image filling of a column. Both prompts are column-aware texts.
struct ImagenConfig {
    QString prompt;
    std::optional<QString> negativePrompt;
    ImageSize size = ImageSize::s1;
    int64_t seed = 0;
    bool pro = false; // the higher-quality image kind

    ImagenConfig clone() const { return *this; }

    static ImagenConfig fromJson(const JsonReader &json);
    Json toJson() const;

    bool operator==(const ImagenConfig &) const = default;
};

} // namespace plenwick
