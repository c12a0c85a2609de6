#include "Memory.h"

#include <windows.h>

namespace platform {

// The physical memory that can be had without paging: what a run's arrays should fit in.
int64_t AvailableMemoryBytes() noexcept {
  MEMORYSTATUSEX Status{};
  Status.dwLength = sizeof Status;
  if (!GlobalMemoryStatusEx(&Status)) return -1;
  // A 32-bit process cannot take more than its own address space leaves free.
  const DWORDLONG Available =
      Status.ullAvailPhys < Status.ullAvailVirtual ? Status.ullAvailPhys : Status.ullAvailVirtual;
  return static_cast<int64_t>(Available);
}

// Large pages on Windows need a privilege and an allocation of their own; the hint has nothing to ask.
void AdviseHugePages(void*, std::size_t) noexcept {}

}  // namespace platform
