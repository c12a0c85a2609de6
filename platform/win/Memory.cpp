#include "Memory.h"

#include <windows.h>

namespace platform {

namespace {

bool Reservable(DWORDLONG Bytes) noexcept {
  void* Block = VirtualAlloc(nullptr, static_cast<SIZE_T>(Bytes), MEM_RESERVE, PAGE_NOACCESS);
  if (Block == nullptr) return false;
  VirtualFree(Block, 0, MEM_RELEASE);
  return true;
}

// The largest block of addresses, up to Limit, that the process can still reserve: each array of a
// run is one block, and a 32-bit process's few gigabytes are cut up by its libraries, so the sum of
// the free space says too much. Found by reserving and releasing blocks, to 64 kB.
DWORDLONG LargestReservableBlock(DWORDLONG Limit) noexcept {
  constexpr DWORDLONG Granularity = 64 * 1024;
  if (Reservable(Limit)) return Limit;
  DWORDLONG Fits = 0, TooLarge = Limit;
  while (TooLarge - Fits > Granularity) {
    const DWORDLONG Middle = (Fits + (TooLarge - Fits) / 2) / Granularity * Granularity;
    (Reservable(Middle) ? Fits : TooLarge) = Middle;
  }
  return Fits;
}

}  // namespace

// The physical memory that can be had without paging, as far as the process's own address space
// has room for it in one block.
int64_t AvailableMemoryBytes() noexcept {
  MEMORYSTATUSEX Status{};
  Status.dwLength = sizeof Status;
  if (!GlobalMemoryStatusEx(&Status)) return -1;
  const DWORDLONG Limit = Status.ullAvailPhys < Status.ullAvailVirtual ? Status.ullAvailPhys : Status.ullAvailVirtual;
  return static_cast<int64_t>(LargestReservableBlock(Limit));
}

// Large pages on Windows need a privilege and an allocation of their own; the hint has nothing to ask.
void AdviseHugePages(void*, std::size_t) noexcept {}

}  // namespace platform
