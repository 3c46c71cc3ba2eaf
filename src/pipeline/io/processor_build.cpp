#include "pipeline/io/processor_build.h"

#include "pipeline/io/processor_error.h"
#include "platform/allocator_tuning.h"
#include "platform/error_excerpt.h"
#include "platform/parallel_ranges.h"
#include "platform/run_limits.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {

// One input column's mapping, looked up once per build rather than once per cell.
struct ResolvedMapping {
    TableColumn *column = nullptr;
    qsizetype fileIndex = -1; // -1: no enabled mapping, the cell is ""
    std::optional<InvalidOp> invalidOp;
};

std::vector<ResolvedMapping> resolveMappings(
    const PipelineDetail &detail, const RuntimeConfig &config)
{
    std::vector<ResolvedMapping> mappings;
    mappings.reserve(detail.input.columns.size());
    for (const ColumnPtr &column : detail.input.columns) {
        ResolvedMapping mapping { column.get(), -1, std::nullopt };
        const MapColumnConfig *entry = config.mapColumnConfig.find(column->id);
        if (entry && entry->enable && entry->fileIndex != -1) {
            mapping.fileIndex = qsizetype(entry->fileIndex);
            mapping.invalidOp = entry->invalidOp;
        }
        mappings.push_back(mapping);
    }
    return mappings;
}

} // namespace

QString cellErrorText(QStringView prefix, const Value &value)
{
    QStringView kind;
    switch (value.kind()) {
    case Value::Kind::Text:
        kind = u"String";
        break;
    case Value::Kind::Int:
        kind = u"int";
        break;
    case Value::Kind::Double:
        kind = u"double";
        break;
    case Value::Kind::Bool:
        kind = u"bool";
        break;
    case Value::Kind::DateTime:
        kind = u"DateTime";
        break;
    default:
        kind = u"Null";
        break;
    }
    QString text = prefix.toString();
    text += errorExcerpt(value.defaultText());
    text += u'(';
    text += kind;
    text += u')';
    return text;
}

QString missingCellError(qsizetype row, qsizetype fileIndex)
{
    return u"#ERROR: Missing cell %1 in row %2"_s.arg(fileIndex + 1).arg(row + 1);
}

namespace {

// A range below this many rows is not worth a thread of its own.
constexpr qsizetype minimumRangeRows = 4096;

// What one range of rows gives: its kept rows, written into the shared list from the
// range's first row on (a range keeps at most as many rows as it reads), or the failure
// that stopped it.
struct RangeResult {
    qsizetype kept = 0;
    qsizetype firstKeptRow = -1;
    std::exception_ptr failure;
};

// What the ranges of one build share, read only.
struct RangeBuild {
    const std::vector<ResolvedMapping> &mappings;
    bool keepUnmapped;
    const std::vector<qsizetype> &usedPositions;
    std::vector<TableRow> &rows;
    // The lowest range that failed so far: the ranges after it stop early, since the build
    // throws that range's failure whatever they find.
    std::atomic<size_t> &firstFailed;
};

bool isUsed(const std::vector<qsizetype> &usedPositions, qsizetype position)
{
    return std::binary_search(usedPositions.begin(), usedPositions.end(), position);
}

// The most names of unmapped columns, as many as a sheet has columns: the first kept row of a
// text file names each of its positions, and one line of commas would otherwise name
// millions, each written at the head of every file.
constexpr qsizetype maxExtraHeaders = 16'384;

QString tooManyUnmappedCells(int64_t limit)
{
    return u"the file has too many cells to keep its unmapped columns (at most %1)"_s.arg(limit);
}

// The positions below `positions` that no input column maps.
qsizetype unusedPositions(qsizetype positions, const std::vector<qsizetype> &usedPositions)
{
    return positions
        - (std::lower_bound(usedPositions.begin(), usedPositions.end(), positions)
            - usedPositions.begin());
}

// Calls `take` for each position below `positions` that no input column maps, in order.
template <typename Take>
void forEachUnused(qsizetype positions, const std::vector<qsizetype> &usedPositions, Take take)
{
    auto used = usedPositions.begin();
    for (qsizetype p = 0; p < positions; ++p) {
        while (used != usedPositions.end() && *used < p)
            ++used;
        if (used != usedPositions.end() && *used == p)
            continue;
        take(p);
    }
}

// The unmapped cells of file row r, in file order. A trailing run of one empty cell, such as
// a sheet's used range far to the right of the row's last cell, is kept once with the length
// of the run, so the row costs what the file holds.
void carryUnmapped(const BuildSource &source, qsizetype r,
    const std::vector<qsizetype> &usedPositions, SlimVector<RawCell> &cells)
{
    const qsizetype positions = source.positionCount(r);
    qsizetype runStart = positions;
    uint32_t runLength = 0;
    std::optional<RawCell> runCell;
    for (qsizetype p = positions - 1; p >= 0; --p) {
        if (isUsed(usedPositions, p))
            continue;
        RawCell cell = source.rawCell(r, p);
        if (!cell.isEmpty() || (runCell && !cell.writesLike(*runCell)))
            break;
        runCell = std::move(cell);
        runStart = p;
        ++runLength;
    }
    if (runLength == 1)
        runStart = positions; // a run of one is an ordinary cell
    forEachUnused(
        runStart, usedPositions, [&](qsizetype p) { cells.push_back(source.rawCell(r, p)); });
    if (runLength > 1) {
        runCell->repeat = runLength;
        cells.push_back(std::move(*runCell));
    }
}

// The unmapped positions of the first `rows` file rows, which the build would carry as raw
// cells, refused past the run's limit before any is made: a few bytes of a file (a sheet's
// dimension, one line of commas) can stand for billions of them.
void checkUnmappedCells(
    const BuildSource &source, qsizetype rows, const std::vector<qsizetype> &usedPositions)
{
    const int64_t limit = RunLimits::current().unmappedCells;
    int64_t total = 0;
    for (qsizetype r = 0; r < rows; ++r) {
        total += unusedPositions(source.positionCount(r), usedPositions);
        if (total > limit)
            throw ProcessorError(tooManyUnmappedCells(limit));
    }
}

void markFailed(const RangeBuild &build, size_t index)
{
    size_t failed = build.firstFailed.load();
    while (index < failed && !build.firstFailed.compare_exchange_weak(failed, index)) {}
}

void buildRows(const RangeBuild &build, BuildSource &source, IndexRange range, size_t index,
    RangeResult &result)
{
    const std::vector<ResolvedMapping> &mappings = build.mappings;
    qsizetype next = range.begin;
    qsizetype built = range.begin; // the rows before this were handed to rowsBuilt
    for (qsizetype r = range.begin; r < range.end; ++r) {
        if ((r - range.begin) % 1024 == 1023) {
            if (build.firstFailed.load(std::memory_order_relaxed) < index)
                return;
            source.rowsBuilt(built, r);
            built = r;
        }
        ValueList values(mappings.size());
        bool dropped = false;
        for (size_t i = 0; i < mappings.size() && !dropped; ++i) {
            const ResolvedMapping &mapping = mappings[i];
            if (mapping.fileIndex == -1) {
                values[i] = Value::emptyText();
                continue;
            }
            ConvertedCell cell = source.cellData(r, mapping.fileIndex, *mapping.column);
            if (cell.ok()) {
                values[i] = std::move(cell.value);
                continue;
            }
            switch (mapping.invalidOp.value_or(InvalidOp::stop)) {
            case InvalidOp::stop:
            case InvalidOp::stopD: {
                result.failure = std::make_exception_ptr(ProcessorError(cell.error));
                markFailed(build, index);
                return;
            }
            case InvalidOp::skip:
            case InvalidOp::skipD:
                dropped = true;
                break;
            case InvalidOp::setEmpty:
            case InvalidOp::setEmptyD:
                values[i] = Value::emptyText();
                break;
            case InvalidOp::setZero:
                values[i] = 0.0;
                break;
            }
        }
        if (dropped)
            continue;
        TableRow &row = build.rows[size_t(next++)];
        row.values = std::move(values);
        if (build.keepUnmapped)
            carryUnmapped(source, r, build.usedPositions, row.rawCells);
        if (result.firstKeptRow == -1)
            result.firstKeptRow = r;
    }
    source.rowsBuilt(built, range.end);
    result.kept = next - range.begin;
}

// A source may throw as well as fail a cell: either stops the range at that row.
void buildRange(const RangeBuild &build, BuildSource &source, IndexRange range, size_t index,
    RangeResult &result)
{
    try {
        buildRows(build, source, range, index, result);
    } catch (...) {
        result.failure = std::current_exception();
        markFailed(build, index);
    }
}

} // namespace

std::vector<TableRow> buildMappedRows(const PipelineDetail &detail, RuntimeConfig &config,
    const QStringList &headerNames, BuildSource &source)
{
    config.extraHeaders.clear();
    const std::vector<ResolvedMapping> mappings = resolveMappings(detail, config);
    std::vector<qsizetype> usedPositions;
    for (const ResolvedMapping &mapping : mappings) {
        if (mapping.fileIndex != -1)
            usedPositions.push_back(mapping.fileIndex);
    }
    std::sort(usedPositions.begin(), usedPositions.end());
    usedPositions.erase(
        std::unique(usedPositions.begin(), usedPositions.end()), usedPositions.end());

    const qsizetype rowCount = source.rowCount();
    qsizetype rowsToTake = rowCount;
    if (config.limit)
        rowsToTake = qsizetype(std::clamp<int64_t>(*config.limit, 0, rowCount));

    if (detail.input.keepUnmapped)
        checkUnmappedCells(source, rowsToTake, usedPositions);

    // Every range writes its rows into this one list, so the join moves rows down within it
    // rather than into a second list.
    std::vector<TableRow> rows(static_cast<size_t>(rowsToTake));
    adviseHugePages(rows.data(), rows.capacity() * sizeof(TableRow));
    const std::vector<IndexRange> ranges = splitIndexRange(rowsToTake, minimumRangeRows);
    std::vector<std::unique_ptr<BuildSource>> sources;
    for (size_t i = 0; i < ranges.size(); ++i)
        sources.push_back(source.forRange());
    std::vector<RangeResult> results(ranges.size());
    std::atomic<size_t> firstFailed { ranges.size() };
    const RangeBuild build { mappings, detail.input.keepUnmapped, usedPositions, rows,
        firstFailed };
    runTasks(
        ranges.size(), [&](size_t i) { buildRange(build, *sources[i], ranges[i], i, results[i]); });

    // What the ranges up to the one that stopped the build did, as one pass would have
    // done it before it stopped: the first kept row names the carried cells.
    const size_t stoppedAt = firstFailed.load();
    const size_t reached = std::min(stoppedAt + 1, ranges.size());
    for (size_t i = 0; i < reached; ++i)
        source.adopt(*sources[i]);
    const auto named = std::find_if(results.begin(), results.begin() + qsizetype(reached),
        [](const RangeResult &result) { return result.firstKeptRow != -1; });
    if (detail.input.keepUnmapped && named != results.begin() + qsizetype(reached)) {
        const qsizetype positions = source.positionCount(named->firstKeptRow);
        if (unusedPositions(positions, usedPositions) > maxExtraHeaders)
            throw ProcessorError(
                u"the first row has too many cells to name its unmapped columns (at most %1)"_s.arg(
                    maxExtraHeaders));
        forEachUnused(positions, usedPositions, [&](qsizetype p) {
            config.extraHeaders.append(p < headerNames.size() ? headerNames[p] : u"unknown"_s);
        });
    }
    if (stoppedAt < ranges.size())
        std::rethrow_exception(results[stoppedAt].failure);

    qsizetype joined = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const qsizetype from = ranges[i].begin;
        if (from != joined) {
            std::move(
                rows.begin() + from, rows.begin() + from + results[i].kept, rows.begin() + joined);
        }
        joined += results[i].kept;
    }
    rows.erase(rows.begin() + joined, rows.end());
    return rows;
}

} // namespace plenwick
