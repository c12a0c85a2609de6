#pragma once
// Keeping a run's memory in RAM, so that no page of it is paged out during the passes.
// POSIX systems: mlockall of the pages mapped now, the run's arrays among them (not of those mapped
// later: a lock on every future mapping would make allocations past the locked-memory limit fail).
// Without CAP_IPC_LOCK the pages must fit in RLIMIT_MEMLOCK. Windows locks memory region by region:
// VirtualLock of the run's arrays, after the process's working set has grown by their size (a
// process locks no more pages than its minimum working set holds).
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

struct TMemoryRange {
  const void* Address = nullptr;
  std::size_t Bytes = 0;
};

// Gives "" when the memory is locked (every page the process has mapped, or on Windows every page of
// Arrays), else the system's reason in words; a refusal leaves nothing locked.
std::string LockProcessMemory(const std::vector<TMemoryRange>& Arrays);
// Unlocks what LockProcessMemory locked; does nothing when nothing was locked.
void UnlockProcessMemory() noexcept;

}  // namespace platform
