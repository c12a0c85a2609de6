#include "Usage.h"

#include <windows.h>
// <psapi.h> after <windows.h>, which it needs.
#include <psapi.h>

namespace platform {

// Windows keeps no per-thread count of page faults or of voluntary and involuntary switches that a
// program can read through the documented interface: those are unknown, as the header allows. It
// counts the process's page faults.
TThreadUsage ReadThreadUsage() noexcept {
  TThreadUsage Usage{false, 0, 0, 0};
  PROCESS_MEMORY_COUNTERS Counters{};
  Counters.cb = sizeof Counters;
  // A process that has come this far has faulted pages in: a count of 0 is one the system does not
  // keep (wine's), unknown rather than none.
  if (GetProcessMemoryInfo(GetCurrentProcess(), &Counters, sizeof Counters) && Counters.PageFaultCount != 0)
    Usage.ProcessPageFaults = static_cast<uint32_t>(Counters.PageFaultCount);
  return Usage;
}

int CurrentCpu() noexcept { return static_cast<int>(GetCurrentProcessorNumber()); }

}  // namespace platform
