#include "Priority.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace platform {
namespace {

int SetNice(id_t Who, int Value) noexcept {
  errno = 0;
  if (setpriority(PRIO_PROCESS, Who, Value) == 0) return 0;
  return errno != 0 ? errno : EPERM;
}

// On Linux a thread's nice value is set through its thread id.
int SetThreadNice(int Value) noexcept { return SetNice(static_cast<id_t>(syscall(SYS_gettid)), Value); }

struct TChanged {
  id_t Thread;
  int Was;
};

// One walk over /proc/self/task: sets every thread not in Seen to Value, recording what it had in
// Changed. Gives 0 or the first refusal's errno; Found tells whether any thread was new.
int SetUnseenThreads(int Value, std::vector<id_t>& Seen, std::vector<TChanged>& Changed, bool& Found) {
  Found = false;
  const std::unique_ptr<DIR, int (*)(DIR*)> Tasks(opendir("/proc/self/task"), closedir);
  if (Tasks == nullptr) return errno != 0 ? errno : ENOENT;
  while (const dirent* Entry = readdir(Tasks.get())) {
    char* End = nullptr;
    const long Id = std::strtol(Entry->d_name, &End, 10);
    if (End == Entry->d_name || *End != 0 || Id <= 0) continue;  // "." and ".."
    const id_t Thread = static_cast<id_t>(Id);
    if (std::find(Seen.begin(), Seen.end(), Thread) != Seen.end()) continue;
    Seen.push_back(Thread);
    Found = true;
    errno = 0;
    const int Was = getpriority(PRIO_PROCESS, Thread);
    if (Was == -1 && errno != 0) {
      if (errno == ESRCH) continue;  // ended since the listing
      return errno;
    }
    Changed.reserve(Changed.size() + 1);  // before the change, so that it is always recorded
    const int Result = SetNice(Thread, Value);
    if (Result == ESRCH) continue;
    if (Result != 0) return Result;
    Changed.push_back({Thread, Was});
  }
  return 0;
}

// Every thread of the process to Value, or none: see the header.
int SetEveryThread(int Value) noexcept {
  std::vector<id_t> Seen;
  std::vector<TChanged> Changed;
  int Error = 0;
  try {
    // Walks again while threads appear: one started by a thread not yet set would otherwise keep
    // the old value. A thread started by one already set inherits the new value. The bound only
    // keeps a process that starts threads without end from holding the call.
    bool Found = true;
    for (int Walk = 0; Found && Error == 0 && Walk < 1000; ++Walk)
      Error = SetUnseenThreads(Value, Seen, Changed, Found);
  } catch (const std::bad_alloc&) {
    Error = ENOMEM;
  }
  if (Error != 0)
    for (auto It = Changed.rbegin(); It != Changed.rend(); ++It) SetNice(It->Thread, It->Was);
  return Error;
}

}  // namespace

int SetProcessPriorityHigh() noexcept { return SetEveryThread(-10); }
int SetProcessPriorityNormal() noexcept { return SetEveryThread(0); }
int SetThreadPriorityHigh() noexcept { return SetThreadNice(-20); }
int SetThreadPriorityNormal() noexcept { return SetThreadNice(0); }

const char* PriorityRefusalHint(int Error) noexcept {
  return Error == EACCES || Error == EPERM ? "needs CAP_SYS_NICE or root" : "";
}

}  // namespace platform
