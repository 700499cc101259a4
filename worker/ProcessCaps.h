#pragma once

#include "base/Result.h"

#include <QString>

namespace brisolt {

// Limits a process puts on itself before it handles untrusted input. The render worker calls
// them first thing, so whatever a document makes the XML libraries do, the operating system ends
// the process at the caps instead of letting it take the machine.
//
// POSIX: setrlimit(RLIMIT_AS) and the soft RLIMIT_CPU (SIGXCPU when it is reached).
// Windows: a job object the process assigns itself to, with a per-process committed-memory limit
// and a per-process user-time limit (the system ends the process at either).
namespace ProcessCaps {

// AddressSanitizer reserves terabytes of address space for its shadow memory at start, so a
// sanitizer build cannot run under an address-space cap: there limitMemory() caps nothing (the
// XML libraries' memory budget still ends a runaway transformation).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif
inline constexpr bool kMemoryCapHolds = !kAddressSanitizer;

// Caps the process's address space (POSIX) or committed memory (Windows) at `bytes`; does
// nothing when kMemoryCapHolds is false. A failure names the system call and its reason.
Result<void> limitMemory(qint64 bytes);

// Lets the process use `seconds` more CPU time from now on; past that the system stops it. CPU
// time counts over the whole life of a process, so a process that lives on between tasks calls
// this again before each one.
Result<void> limitCpuTimeFromNow(int seconds);

// CPU time the process has used so far, in milliseconds (user and system time on POSIX, user
// time on Windows, the time the CPU cap counts).
qint64 cpuTimeUsedMs();

// The largest resident set the process has had so far, in bytes (0 when unknown).
qint64 peakResidentBytes();

} // namespace ProcessCaps

} // namespace brisolt
