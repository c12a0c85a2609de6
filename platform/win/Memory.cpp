#include "Memory.h"

#include <windows.h>

namespace platform {

namespace {

// The largest run of free addresses: every array of a run is one block, so on a 32-bit process,
// whose few gigabytes are cut up by libraries, this, not the sum of the free space, is what fits.
DWORDLONG LargestFreeBlock() noexcept {
  SYSTEM_INFO System{};
  GetSystemInfo(&System);
  auto* Address = static_cast<const char*>(System.lpMinimumApplicationAddress);
  const auto* End = static_cast<const char*>(System.lpMaximumApplicationAddress);
  DWORDLONG Largest = 0;
  MEMORY_BASIC_INFORMATION Region{};
  while (Address < End && VirtualQuery(Address, &Region, sizeof Region) == sizeof Region) {
    if (Region.State == MEM_FREE && Region.RegionSize > Largest) Largest = Region.RegionSize;
    const auto* Next = static_cast<const char*>(Region.BaseAddress) + Region.RegionSize;
    if (Next <= Address) break;  // the end of the address space wrapped around
    Address = Next;
  }
  return Largest;
}

}  // namespace

// The physical memory that can be had without paging, as far as the process's own address space
// has room for it in one block.
int64_t AvailableMemoryBytes() noexcept {
  MEMORYSTATUSEX Status{};
  Status.dwLength = sizeof Status;
  if (!GlobalMemoryStatusEx(&Status)) return -1;
  const DWORDLONG Block = LargestFreeBlock();
  const DWORDLONG Available = Status.ullAvailPhys < Block ? Status.ullAvailPhys : Block;
  return static_cast<int64_t>(Available);
}

// Large pages on Windows need a privilege and an allocation of their own; the hint has nothing to ask.
void AdviseHugePages(void*, std::size_t) noexcept {}

}  // namespace platform
