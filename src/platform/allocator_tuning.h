#pragma once

#include <cstddef>

namespace plenwick {

// Whether jemalloc serves the process's allocations (the program and the tools link it; the
// sanitizer builds do not).
bool jemallocInUse();

// Sets the process's memory allocator up for runs over big tables; call once at the start
// of main, before any other thread starts. Fresh memory is costly to fault in, and a run
// frees and takes again buffers of many megabytes, so freed memory stays with the process
// for reuse, and the first part of the heap is asked to come in huge pages. A no-op where
// the allocator is not glibc's or a sanitizer replaced it.
void tuneAllocator();

// Asks for huge pages for the whole 2 MB pages inside a big block that is about to be
// filled (a file's bytes, the list of a table's rows); nothing for small blocks.
void adviseHugePages(void *data, std::size_t size);

// Gives the whole pages inside a block back to the system while the block stays allocated:
// what they held reads as zeros afterwards. For a big buffer whose front is used up while
// the rest is still read (a file's bytes as its rows are built); nothing for small blocks.
void releasePages(const void *data, std::size_t size);

// Gives the whole free pages inside every thread's heap back to the system, leaving the
// free top of the main heap (the huge-page range) in place: for after a table lost most of
// its rows. Takes some milliseconds per hundred megabytes; call it off the window's thread.
void returnFreeMemory();

// The same for what this thread freed into its own heap (jemalloc's arena): for a thread
// that is kept for more work rather than ended.
void returnThreadMemory();

// How much of the heap tuneAllocator asks to come in huge pages: an address range only,
// which takes memory as it is touched.
std::size_t hugePageHeapBytes();

} // namespace plenwick
