#include "Priority.h"

#include <windows.h>

#include <cerrno>

namespace platform {

namespace {

// 0 when the call succeeded, else the errno value nearest to the system's reason, as the header
// promises (callers print it with strerror).
int Result(BOOL Done) noexcept {
  if (Done) return 0;
  switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_PRIVILEGE_NOT_HELD:
      return EPERM;
    default:
      return EINVAL;
  }
}

}  // namespace

// HIGH_PRIORITY_CLASS for the process; the thread goes to the top of that class (in the high
// class THREAD_PRIORITY_HIGHEST and THREAD_PRIORITY_TIME_CRITICAL both reach level 15).
int SetProcessPriorityHigh() noexcept { return Result(SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS)); }
int SetProcessPriorityNormal() noexcept { return Result(SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS)); }
int SetThreadPriorityHigh() noexcept { return Result(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST)); }
int SetThreadPriorityNormal() noexcept { return Result(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL)); }

// Every user may take the high class, so no right or setting would turn a refusal around.
const char* PriorityRefusalHint(int) noexcept { return ""; }

}  // namespace platform
