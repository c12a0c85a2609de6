#include "Priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {
// On Linux a thread's nice value is set through its thread id.
void SetThreadNice(int Value) noexcept {
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), Value);
}
}  // namespace

void SetProcessPriorityHigh() noexcept { (void)setpriority(PRIO_PROCESS, 0, -10); }
void SetProcessPriorityNormal() noexcept { (void)setpriority(PRIO_PROCESS, 0, 0); }
void SetThreadPriorityHigh() noexcept { SetThreadNice(-20); }
void SetThreadPriorityNormal() noexcept { SetThreadNice(0); }

}  // namespace platform
