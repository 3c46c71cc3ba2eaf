#pragma once

#include "pipeline/output/json_rows_writer.h"

#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plenwick {

// The content of a text output file (CSV or JSON), given piece by piece in order, and its
// length. Copies share one content; every call of forEachPiece gives all of it again, and
// calls on several threads at once are safe. A held file's forEachPiece throws
// OutputError when the file cannot be read.
struct OutputText {
    std::function<void(const std::function<void(std::string_view)> &)> forEachPiece;
    size_t size = 0;
};

OutputText chunksText(std::vector<std::string> chunks);
OutputText jsonText(JsonRows rows);

// From this length on, a run's output text is held in a file rather than in memory: the
// files of a big run can take more memory than its table, and they stay until the run's
// dialog is closed.
constexpr size_t heldInFileFrom = size_t(4) << 20;

// The same text held in a private file in `folder` that has no name there: it goes when
// the last copy of the text does, leaves nothing behind after a crash, and clearing the
// folder does not take it. Writes the whole text, so call it off the window's thread.
// None when the file cannot be made or written; the caller keeps the text it has.
std::optional<OutputText> heldInFile(const OutputText &text, const QString &folder);

} // namespace plenwick
