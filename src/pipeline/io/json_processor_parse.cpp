// Kept apart from the loader: the platform reader's error type shares its name with the
// document reader's, so the two headers do not meet in one file.
#include "pipeline/io/json_processor_parse.h"

#include "pipeline/io/processor_error.h"
#include "platform/json_reader.h"

namespace plenwick {

using namespace Qt::StringLiterals;

Json parseJsonInput(std::string_view utf8, const std::function<void(Json &element)> &element)
{
    try {
        return readJsonElements(utf8, element);
    } catch (const JsonTextError &error) {
        throw ProcessorError(u"the file is not JSON: "_s + QString::fromUtf8(error.what()));
    }
}

} // namespace plenwick
