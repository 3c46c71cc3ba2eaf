#pragma once

#include "pipeline/io/processor_service.h"

#include <QString>
#include <optional>

namespace plenwick::test {

// An input column whose id is `id` and whose name is "name-" + id.
ColumnPtr column(const QString &id, ColumnType type, const QString &format = {});
PipelineDetail pipelineOf(ColumnList columns, bool keepUnmapped = false);
MapColumnConfig mapping(
    int64_t fileIndex, std::optional<InvalidOp> invalidOp = std::nullopt, bool enable = true);
DateTime local(int64_t year, int64_t month, int64_t day, int64_t hour = 0, int64_t minute = 0,
    int64_t second = 0);

// What building one file cell into one input column gives.
struct BuildOutcome {
    Value value;
    bool dropped = false;
    QString error; // null unless the build fails
};
BuildOutcome gives(Value value);
BuildOutcome dropsTheRow();
BuildOutcome fails(QString error);

// Builds the loader's first file column (one data row) into one input column of that type,
// format and rule, and checks the outcome.
void expectBuildOutcome(ProcessorService &loader, ColumnType type, const QString &format,
    std::optional<InvalidOp> invalidOp, const BuildOutcome &outcome);

// Checks that a loaded text cell exports to CSV, JSON and XLSX as the same text held as a
// QString does, whatever form the loader gave it.
void expectExportsAsText(const Value &loaded, const QString &text);
// A text held one byte a character (its view is Latin-1), the empty text among them.
bool heldOneByteACharacter(const Value &text);

} // namespace plenwick::test
