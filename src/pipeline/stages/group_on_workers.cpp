#include "pipeline/contracts/parallel_rows.h"
#include "pipeline/stages/group_index.h"
#include "pipeline/stages/group_rows.h"
#include "pipeline/stages/row_prefetch.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

// The groups of a big table on several threads, in two steps that each split the work
// evenly whatever the keys, many groups or a few big ones:
//
// 1. Each worker groups its own range of rows, as one thread would the whole table: its
//    range groups open in the order of their first rows.
// 2. The range groups are merged by partitions of their keys' hashes. Equal keys hash
//    alike, so each key's range groups all fall in one partition, which one worker merges,
//    taking the ranges in table order: the first range group of a key holds the key's first
//    row, and every later one is compared with that row, as one pass over the table would.
//
// The merged groups are then numbered by their first rows, and each range lays its rows out
// in their groups' slices after the rows of the ranges before it. So the groups, their order
// and their rows' order are those of one thread.

namespace plenwick {

namespace {

// More partitions than workers, each taken by the next free worker, even out partitions
// that came out bigger than others.
constexpr size_t partitionsPerWorker = 4;
// A row opening a group is marked with its partition in a byte (0 for the other rows).
constexpr size_t maxPartitions = 255;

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

// The merged groups of one partition.
struct PartitionGroups {
    std::vector<uint32_t> firstRows;
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> numbers; // among the groups of every partition
};

// Runs task(0) .. task(parts - 1) on `workers` threads, each taking the next part left.
QCoro::Task<void> awaitParts(size_t parts, size_t workers, const std::function<void(size_t)> &task)
{
    std::atomic<size_t> next = 0;
    co_await awaitTasks(workers, [&](size_t) {
        for (size_t p; (p = next.fetch_add(1, std::memory_order_relaxed)) < parts;)
            task(p);
    });
}

} // namespace

QCoro::Task<RowGroups> groupOnWorkers(
    const std::vector<TableRow> &rows, const std::vector<int64_t> &indexes, size_t workers)
{
    const size_t count = rows.size();
    const size_t parts = std::min(maxPartitions, workers * partitionsPerWorker);
    const auto start = [count, workers](size_t w) { return count * w / workers; };

    // 1. Each range grouped on its own; a row's group is its range's number for it.
    std::vector<RangeGroups> ranges(workers);
    std::vector<uint32_t> rangeGroup = co_await madeOnWorker<uint32_t>(count);
    co_await awaitTasks(workers, [&](size_t w) {
        RangeGroups &own = ranges[w];
        GroupIndex index;
        for (size_t row = start(w); row < start(w + 1); ++row) {
            if (row + 1 < count)
                prefetchRow(rows[row + 1]);
            const size_t hash = rowKeyHash(rows[row], indexes);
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

    // The merged groups numbered in the order of their first rows: each worker numbers the
    // openings in its range, from the count of those before it.
    std::vector<size_t> openings(workers + 1);
    co_await awaitTasks(workers, [&](size_t w) {
        openings[w + 1] = size_t(std::count_if(opens.begin() + qsizetype(start(w)),
            opens.begin() + qsizetype(start(w + 1)), [](uint8_t part) { return part != 0; }));
    });
    for (size_t w = 0; w < workers; ++w)
        openings[w + 1] += openings[w];
    RowGroups groups;
    groups.m_firstRows.resize(openings[workers]);
    groups.m_offsets.resize(openings[workers] + 1);
    co_await awaitTasks(workers, [&](size_t w) {
        size_t number = openings[w];
        for (size_t row = start(w); row < start(w + 1); ++row) {
            if (opens[row] == 0)
                continue;
            PartitionGroups &part = merged[opens[row] - 1];
            const uint32_t group = ranges[w].merged[rangeGroup[row]];
            part.numbers[group] = uint32_t(number);
            groups.m_firstRows[number] = row;
            groups.m_offsets[number + 1] = part.sizes[group];
            ++number;
        }
    });
    opens = {};
    for (size_t g = 0; g < groups.m_firstRows.size(); ++g)
        groups.m_offsets[g + 1] += groups.m_offsets[g];

    // Each range lays its rows out in their groups' slices.
    groups.m_order = co_await madeOnWorker<size_t>(count);
    co_await awaitTasks(workers, [&](size_t w) {
        RangeGroups &own = ranges[w];
        for (size_t g = 0; g < own.firstRows.size(); ++g) {
            const PartitionGroups &part = merged[partitionOf(own.hashes[g], parts)];
            own.starts[g] += uint32_t(groups.m_offsets[part.numbers[own.merged[g]]]);
        }
        for (size_t row = start(w); row < start(w + 1); ++row)
            groups.m_order[own.starts[rangeGroup[row]]++] = row;
    });
    co_return groups;
}

} // namespace plenwick
