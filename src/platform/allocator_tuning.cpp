#include "platform/allocator_tuning.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#ifdef __linux__
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define PLENWICK_TUNE_GLIBC 1
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

// jemalloc runs on its own options. Its small blocks stay in the system's pages: in huge
// pages ("thp:always") every arena, one a thread, held whole 2 MB pages of which it used a
// few kilobytes, 50-60 MB more at the peak of a million-row run and 60 MB more in the
// window's first moments, and a run was no faster for it where faulting fresh pages costs
// most in zeroing them. The big blocks that a run fills at once are advised one by one
// (adviseHugePages).

namespace plenwick {

namespace {

// The program and the tools are linked with jemalloc, which then serves every allocation of
// the process; its control entry point is found at run time, so that code linked without it
// (sanitizer builds) keeps to glibc's allocator.
using JemallocControl = int (*)(
    const char *name, void *old, std::size_t *oldSize, void *value, std::size_t valueSize);

JemallocControl jemallocControl()
{
#ifdef __linux__
    static const auto control = reinterpret_cast<JemallocControl>(dlsym(RTLD_DEFAULT, "mallctl"));
    return control;
#else
    return nullptr;
#endif
}

} // namespace

bool jemallocInUse()
{
    return jemallocControl() != nullptr;
}

std::size_t hugePageHeapBytes()
{
#ifdef PLENWICK_TUNE_GLIBC
    if (jemallocInUse())
        return 0;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // A quarter of the memory, at most 1.5 GB (mallopt takes an int): the tables of the biggest
    // runs, not more.
    const auto quarter = std::size_t(pages) / 4 * std::size_t(pageSize);
    return std::min(quarter, std::size_t(3) << 29);
#else
    return 0;
#endif
}

void adviseHugePages(void *data, std::size_t size)
{
#ifdef PLENWICK_TUNE_GLIBC
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (at + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (at + size) & ~(huge - 1);
    if (data && begin < end)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void releasePages(const void *data, std::size_t size)
{
#ifdef __linux__
    static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (at + page - 1) & ~(page - 1);
    const std::uintptr_t end = (at + size) & ~(page - 1);
    if (data && begin < end)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
#else
    (void)data;
    (void)size;
#endif
}

void returnFreeMemory()
{
    if (const JemallocControl control = jemallocControl()) {
        // Every arena's unused pages ("arena.<all>.purge"; 4096 names all arenas).
        control("arena.4096.purge", nullptr, nullptr, nullptr, 0);
        return;
    }
#ifdef PLENWICK_TUNE_GLIBC
    // The pad keeps the top of the main heap: trimming it would give back the range that
    // tuneAllocator advised for huge pages.
    malloc_trim(std::max(hugePageHeapBytes(), std::size_t(128) << 10));
#endif
}

void returnThreadMemory()
{
    if (const JemallocControl control = jemallocControl()) {
        // The thread's cache of freed blocks goes back to its heap ("arena"), and the heap's
        // unused pages to the system: what jemalloc does when the heap's last thread ends.
        control("thread.tcache.flush", nullptr, nullptr, nullptr, 0);
        unsigned arena = 0;
        std::size_t size = sizeof arena;
        if (control("thread.arena", &arena, &size, nullptr, 0) == 0) {
            char name[48];
            std::snprintf(name, sizeof name, "arena.%u.purge", arena);
            control(name, nullptr, nullptr, nullptr, 0);
        }
    }
}

void tuneAllocator()
{
#ifdef PLENWICK_TUNE_GLIBC
    // jemalloc keeps freed memory for reuse and gives it back over time on its own, and takes
    // big blocks from maps it reuses: the steps below are for glibc's heaps only.
    if (jemallocInUse())
        return;
    // Blocks up to 32 MB (the most glibc allows) come from the heap rather than from maps of
    // their own, which are returned on free and faulted in afresh by the next block.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Freed memory stays with the process for the next table: the heap is not trimmed
    // (which would also give back the range below).
    mallopt(M_TRIM_THRESHOLD, -1);
    // Worker threads keep glibc's heaps of their own: with one heap for every thread, the
    // workers building rows or filling a column (each cell an allocation) queued on its lock
    // and ran slower together than one thread alone, and the window waited on it too.

    // Grow the heap once by the whole range (address space only) and advise huge pages for
    // it: a 2 MB page faults in as one where 4 KB pages fault 512 times.
    const std::size_t reserve = hugePageHeapBytes();
    if (reserve == 0)
        return;
    // A block bigger than the free top of the heap makes it grow, by the block and the pad.
    const std::size_t top = mallinfo2().keepcost;
    if (top > (std::size_t(16) << 20))
        return;
    mallopt(M_TOP_PAD, int(reserve));
    void *probe = std::malloc(top + (std::size_t(1) << 20));
    const auto heapEnd = reinterpret_cast<std::uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, 128 << 10); // glibc's default again
    const auto at = reinterpret_cast<std::uintptr_t>(probe);
    // Only when the block came from the heap just grown (not from a map of its own).
    if (probe && at < heapEnd && heapEnd - at <= reserve + (std::size_t(32) << 20))
        adviseHugePages(probe, heapEnd - at);
    std::free(probe);
#endif
}

} // namespace plenwick
