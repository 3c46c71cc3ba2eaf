#include "pipeline/contracts/parallel_rows.h"
#include "pipeline/stages/group_index.h"
#include "pipeline/stages/group_rows.h"
#include "pipeline/stages/row_prefetch.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

// The groups of a big table on several threads. Each worker hashes the keys of its range of
// rows; equal keys hash alike, so the keys fall into partitions by hash, each key wholly in
// one. Then, by the keys:
//
// - Many keys, spread evenly: the rows are scattered into their partitions, each
//   partition's rows in table order, and each partition is grouped on its own by one
//   worker, as one thread would group the whole table: its groups open in the order of
//   their first rows.
// - Few keys, or a few big ones (which would leave one worker with most of the rows): each
//   worker groups its own range of rows, as one thread would the whole table, and the
//   range groups are merged by partition, the ranges in table order: the first range
//   group of a key holds the key's first row, and every later one is compared with it.
//
// Either way the groups are then numbered by their first rows, and their rows laid out in
// table order: the groups, their order and their rows' order are those of one thread.

namespace plenwick {

namespace {

// More partitions than workers, each taken by the next free worker, even out partitions
// that came out bigger than others.
constexpr size_t partitionsPerWorker = 4;
// A row opening a group is marked with its partition in a byte (0 for the other rows).
constexpr size_t maxPartitions = 255;
// The first rows whose keys tell whether the keys are many.
constexpr size_t keySampleRows = 4096;

// The partition of a key's hash, from its high bits: the group index of a partition takes
// its slots from the low ones, which would otherwise be alike for all its keys.
size_t partitionOf(size_t hash, size_t partitions)
{
    return size_t((uint64_t(hash) >> 32) * partitions >> 32);
}

// The groups of one worker's range of rows.
struct RangeGroups {
    std::vector<uint32_t> firstRows; // in the order they open
    std::vector<size_t> hashes; // of their keys
    // The group's rows; after the merge, where they start in the merged group's slice.
    std::vector<uint32_t> starts;
    std::vector<uint32_t> merged; // the merged group, numbered within its partition
    std::vector<std::vector<uint32_t>> byPartition; // the groups of each partition, in order
};

// What RowGroups holds.
struct Layout {
    std::vector<uint32_t> firstRows;
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> order;
};

// The merged groups of one partition.
struct PartitionGroups {
    std::vector<uint32_t> firstRows;
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> numbers; // among the groups of every partition
};

// Runs task(0) .. task(parts - 1) on `workers` threads, each taking the next part left.
QCoro::Task<void> awaitParts(size_t parts, size_t workers, std::function<void(size_t)> task)
{
    std::atomic<size_t> next = 0;
    co_await awaitTasks(workers, [&](size_t) {
        for (size_t p; (p = next.fetch_add(1, std::memory_order_relaxed)) < parts;)
            task(p);
    });
}

size_t rangeStart(size_t count, size_t w, size_t workers)
{
    return count * w / workers;
}

// The number of the first opening in each worker's range, and the count of all of them
// last: the openings of each worker's range counted on the worker.
QCoro::Task<std::vector<size_t>> countOpenings(const std::vector<uint8_t> &opens, size_t workers)
{
    std::vector<size_t> openings(workers + 1);
    co_await awaitTasks(workers, [&](size_t w) {
        openings[w + 1]
            = size_t(std::count_if(opens.begin() + qsizetype(rangeStart(opens.size(), w, workers)),
                opens.begin() + qsizetype(rangeStart(opens.size(), w + 1, workers)),
                [](uint8_t part) { return part != 0; }));
    });
    for (size_t w = 0; w < workers; ++w)
        openings[w + 1] += openings[w];
    co_return openings;
}

// The groups numbered in the order of their first rows, the rows that `opens` marks with
// their partition (it is let go of after): each worker numbers the openings of its range,
// from the count of those before it. `groupOf(w, row)` is an opening row's group within its
// partition, found in worker w's range. Gives the groups' first rows and offsets.
QCoro::Task<Layout> numberGroups(std::vector<uint8_t> &opens, size_t workers,
    std::vector<PartitionGroups> &parts, std::function<uint32_t(size_t, size_t)> groupOf)
{
    const size_t count = opens.size();
    const std::vector<size_t> openings = co_await countOpenings(opens, workers);
    Layout groups;
    groups.firstRows.resize(openings[workers]);
    groups.offsets.resize(openings[workers] + 1);
    co_await awaitTasks(workers, [&](size_t w) {
        size_t number = openings[w];
        const size_t end = rangeStart(count, w + 1, workers);
        for (size_t row = rangeStart(count, w, workers); row < end; ++row) {
            if (opens[row] == 0)
                continue;
            PartitionGroups &part = parts[opens[row] - 1];
            const uint32_t group = groupOf(w, row);
            part.numbers[group] = uint32_t(number);
            groups.firstRows[number] = uint32_t(row);
            groups.offsets[number + 1] = part.sizes[group];
            ++number;
        }
    });
    opens = {};
    for (size_t g = 0; g < groups.firstRows.size(); ++g)
        groups.offsets[g + 1] += groups.offsets[g];
    co_return groups;
}

// Each worker groups its range; the range groups are merged by partition. The rows' hashes
// are let go of once read, before the layout's lists are made.
QCoro::Task<Layout> groupByRanges(const std::vector<TableRow> &rows,
    const std::vector<int64_t> &indexes, size_t workers, size_t parts, std::vector<size_t> hashes)
{
    const size_t count = rows.size();
    const auto start = [count, workers](size_t w) { return rangeStart(count, w, workers); };

    // 1. Each range grouped on its own; a row's group is its range's number for it.
    std::vector<RangeGroups> ranges(workers);
    std::vector<uint32_t> rangeGroup = co_await madeOnWorker<uint32_t>(count);
    co_await awaitTasks(workers, [&](size_t w) {
        RangeGroups &own = ranges[w];
        GroupIndex index;
        for (size_t row = start(w); row < start(w + 1); ++row) {
            if (row + 1 < count)
                prefetchRow(rows[row + 1]);
            const size_t hash = hashes[row];
            const size_t fresh = own.firstRows.size();
            const size_t group = index.findOrAdd(hash, fresh, [&](size_t group) {
                return sameKey(rows[own.firstRows[group]], rows[row], indexes);
            });
            if (group == fresh) {
                own.firstRows.push_back(uint32_t(row));
                own.hashes.push_back(hash);
                own.starts.push_back(0);
            }
            ++own.starts[group];
            rangeGroup[row] = uint32_t(group);
        }
        own.merged.resize(own.firstRows.size());
        own.byPartition.resize(parts);
        for (size_t g = 0; g < own.hashes.size(); ++g)
            own.byPartition[partitionOf(own.hashes[g], parts)].push_back(uint32_t(g));
    });
    hashes = {};

    // 2. The range groups merged, partition by partition, the ranges in table order.
    std::vector<PartitionGroups> merged(parts);
    std::vector<uint8_t> opens = co_await madeOnWorker<uint8_t>(count);
    co_await awaitParts(parts, workers, [&](size_t p) {
        PartitionGroups &own = merged[p];
        GroupIndex index;
        for (RangeGroups &range : ranges) {
            for (const uint32_t g : range.byPartition[p]) {
                const uint32_t firstRow = range.firstRows[g];
                const size_t fresh = own.firstRows.size();
                const size_t group = index.findOrAdd(range.hashes[g], fresh, [&](size_t group) {
                    return sameKey(rows[own.firstRows[group]], rows[firstRow], indexes);
                });
                if (group == fresh) {
                    own.firstRows.push_back(firstRow);
                    own.sizes.push_back(0);
                    opens[firstRow] = uint8_t(p + 1);
                }
                range.merged[g] = uint32_t(group);
                const uint32_t size = range.starts[g];
                range.starts[g] = own.sizes[group];
                own.sizes[group] += size;
            }
            range.byPartition[p] = {};
        }
        own.numbers.resize(own.firstRows.size());
    });

    Layout groups = co_await numberGroups(opens, workers, merged,
        [&](size_t w, size_t row) { return ranges[w].merged[rangeGroup[row]]; });

    // Each range lays its rows out in their groups' slices.
    groups.order = co_await madeOnWorker<uint32_t>(count);
    co_await awaitTasks(workers, [&](size_t w) {
        RangeGroups &own = ranges[w];
        for (size_t g = 0; g < own.firstRows.size(); ++g) {
            const PartitionGroups &part = merged[partitionOf(own.hashes[g], parts)];
            own.starts[g] += groups.offsets[part.numbers[own.merged[g]]];
        }
        for (size_t row = start(w); row < start(w + 1); ++row)
            groups.order[own.starts[rangeGroup[row]]++] = uint32_t(row);
    });
    co_return groups;
}

// The rows scattered into their partitions, each grouped by one worker. `counts[w * parts
// + p]` holds the rows of worker w's range in partition p. The rows' hashes are let go of
// once read, as in groupByRanges.
QCoro::Task<Layout> groupByPartitions(const std::vector<TableRow> &rows,
    const std::vector<int64_t> &indexes, size_t workers, size_t parts, std::vector<size_t> hashes,
    std::vector<size_t> counts)
{
    const size_t count = rows.size();
    const auto start = [count, workers](size_t w) { return rangeStart(count, w, workers); };
    // Partition after partition, and within one the workers' rows in worker order: each
    // partition's rows come in table order.
    std::vector<size_t> partBegins(parts + 1);
    for (size_t p = 0, at = 0; p < parts; ++p) {
        partBegins[p] = at;
        for (size_t w = 0; w < workers; ++w)
            at += std::exchange(counts[w * parts + p], at);
        partBegins[p + 1] = at;
    }
    std::vector<uint32_t> partRows = co_await madeOnWorker<uint32_t>(count);
    co_await awaitTasks(workers, [&](size_t w) {
        size_t *next = counts.data() + w * parts;
        for (size_t row = start(w); row < start(w + 1); ++row)
            partRows[next[partitionOf(hashes[row], parts)]++] = uint32_t(row);
    });

    // Each partition grouped on its own; a row's group is its partition's number for it.
    std::vector<PartitionGroups> found(parts);
    std::vector<uint32_t> partGroup = co_await madeOnWorker<uint32_t>(count);
    std::vector<uint8_t> opens = co_await madeOnWorker<uint8_t>(count);
    co_await awaitParts(parts, workers, [&](size_t p) {
        PartitionGroups &own = found[p];
        GroupIndex index;
        const size_t end = partBegins[p + 1];
        for (size_t i = partBegins[p]; i < end; ++i) {
            const uint32_t row = partRows[i];
            if (i + 1 < end)
                prefetchRow(rows[partRows[i + 1]]);
            const size_t fresh = own.firstRows.size();
            const size_t group = index.findOrAdd(hashes[row], fresh, [&](size_t group) {
                return sameKey(rows[own.firstRows[group]], rows[row], indexes);
            });
            if (group == fresh) {
                own.firstRows.push_back(row);
                own.sizes.push_back(0);
                opens[row] = uint8_t(p + 1);
            }
            ++own.sizes[group];
            partGroup[row] = uint32_t(group);
        }
        own.numbers.resize(own.firstRows.size());
    });
    hashes = {};

    Layout groups = co_await numberGroups(
        opens, workers, found, [&](size_t, size_t row) { return partGroup[row]; });

    // Each partition lays out the rows of its groups, in table order.
    std::vector<uint32_t> next(groups.offsets.begin(), groups.offsets.end() - 1);
    groups.order = co_await madeOnWorker<uint32_t>(count);
    co_await awaitParts(parts, workers, [&](size_t p) {
        const std::vector<uint32_t> &numbers = found[p].numbers;
        for (size_t i = partBegins[p]; i < partBegins[p + 1]; ++i) {
            const uint32_t row = partRows[i];
            groups.order[next[numbers[partGroup[row]]]++] = row;
        }
    });
    co_return groups;
}

// Whether most of the first rows' keys differ, by their hashes.
bool manyKeys(const std::vector<size_t> &hashes)
{
    std::vector<size_t> sample(
        hashes.begin(), hashes.begin() + qsizetype(std::min(hashes.size(), keySampleRows)));
    std::sort(sample.begin(), sample.end());
    const auto distinct = size_t(std::unique(sample.begin(), sample.end()) - sample.begin());
    return distinct * 2 > sample.size();
}

} // namespace

QCoro::Task<RowGroups> groupOnWorkers(
    const std::vector<TableRow> &rows, const std::vector<int64_t> &indexes, size_t workers)
{
    const size_t count = rows.size();
    const size_t parts = std::min(maxPartitions, workers * partitionsPerWorker);
    // Each worker hashes its range, once a row, and counts its rows in each partition.
    std::vector<size_t> hashes = co_await madeOnWorker<size_t>(count);
    std::vector<size_t> counts(workers * parts);
    co_await awaitTasks(workers, [&](size_t w) {
        size_t *own = counts.data() + w * parts;
        const size_t end = rangeStart(count, w + 1, workers);
        for (size_t row = rangeStart(count, w, workers); row < end; ++row) {
            if (row + 1 < count)
                prefetchRow(rows[row + 1]);
            hashes[row] = rowKeyHash(rows[row], indexes);
            ++own[partitionOf(hashes[row], parts)];
        }
    });
    // Partitions of about equal rows, and keys that are not few: the rows then go to their
    // partitions. Each worker groups its own range otherwise, reading the rows in table
    // order as they lie in memory, and merging its few groups costs little.
    size_t largest = 0;
    for (size_t p = 0; p < parts; ++p) {
        size_t rowsIn = 0;
        for (size_t w = 0; w < workers; ++w)
            rowsIn += counts[w * parts + p];
        largest = std::max(largest, rowsIn);
    }
    const bool byPartitions = largest * workers <= count && manyKeys(hashes);
    // (Not a conditional expression: awaiting in one is not safe with every compiler.)
    Layout layout;
    if (byPartitions)
        layout = co_await groupByPartitions(
            rows, indexes, workers, parts, std::move(hashes), std::move(counts));
    else
        layout = co_await groupByRanges(rows, indexes, workers, parts, std::move(hashes));
    RowGroups groups;
    groups.m_firstRows = std::move(layout.firstRows);
    groups.m_offsets = std::move(layout.offsets);
    groups.m_order = std::move(layout.order);
    co_return groups;
}

} // namespace plenwick
