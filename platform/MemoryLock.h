#pragma once
// Keeping the process's memory in RAM, so that no page of it is paged out during the passes.
// POSIX systems: mlockall of the pages mapped now (not of those mapped later: a lock on every
// future mapping would make allocations past the locked-memory limit fail). Without CAP_IPC_LOCK
// the pages must fit in RLIMIT_MEMLOCK. Windows locks pages only region by region: refused there.
#include <string>

namespace platform {

// Gives "" when every page the process has mapped is locked, else the system's reason in words.
std::string LockProcessMemory();
// Unlocks what LockProcessMemory locked; does nothing when nothing was locked.
void UnlockProcessMemory() noexcept;

}  // namespace platform
