#pragma once

namespace plenwick::test {

// Whether this test program is built with ThreadSanitizer. It stops a program that starts a
// process once threads run (Qt's own are there from the start), so the tests that start one
// (a tool, a bus daemon) skip under it, and the rest of their suite still runs.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool underThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool underThreadSanitizer = true;
#else
inline constexpr bool underThreadSanitizer = false;
#endif
#else
inline constexpr bool underThreadSanitizer = false;
#endif

inline constexpr const char *noProcessesUnderThreadSanitizer
    = "starts a process, which ThreadSanitizer does not allow after threads have started";

} // namespace plenwick::test
