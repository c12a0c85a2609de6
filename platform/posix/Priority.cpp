#include "Priority.h"

#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {
int SetNice(id_t Who, int Value) noexcept {
  errno = 0;
  if (setpriority(PRIO_PROCESS, Who, Value) == 0) return 0;
  return errno != 0 ? errno : EPERM;
}
// On Linux a thread's nice value is set through its thread id.
int SetThreadNice(int Value) noexcept { return SetNice(static_cast<id_t>(syscall(SYS_gettid)), Value); }
}  // namespace

int SetProcessPriorityHigh() noexcept { return SetNice(0, -10); }
int SetProcessPriorityNormal() noexcept { return SetNice(0, 0); }
int SetThreadPriorityHigh() noexcept { return SetThreadNice(-20); }
int SetThreadPriorityNormal() noexcept { return SetThreadNice(0); }

}  // namespace platform
