/*
 * Locks every page the process has now into memory with mlockall and reports failure as text. The
 * flag lets UnlockProcessMemory undo only a lock that succeeded.
 */
#include "MemoryLock.h"

#include <sys/mman.h>

#include <cerrno>

#include "ErrorText.h"

namespace platform {
namespace {
bool Locked = false;
}  // namespace

std::string LockProcessMemory(const std::vector<TMemoryRange>& /*Arrays*/) {
  // MCL_CURRENT alone: pages mapped after this call are not locked.
  if (mlockall(MCL_CURRENT) != 0) {
    const int Error = errno;
    std::string Text = SystemErrorText(static_cast<uint32_t>(Error));
    if (Error == ENOMEM || Error == EPERM)
      Text +=
          " (the process's pages exceed its locked-memory limit, RLIMIT_MEMLOCK: needs CAP_IPC_LOCK, root or a "
          "larger limit)";
    return Text;
  }
  Locked = true;
  return "";
}

void UnlockProcessMemory() noexcept {
  if (!Locked) return;
  munlockall();
  Locked = false;
}

}  // namespace platform
