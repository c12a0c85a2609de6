/*
 * Reads the calling thread's minor faults and context switches, flagged false on failure, and its
 * current processor.
 */
#include "Usage.h"

#include <sched.h>
#include <sys/resource.h>

namespace platform {

TThreadUsage ReadThreadUsage() noexcept {
  rusage Usage{};
  if (getrusage(RUSAGE_THREAD, &Usage) != 0) return {false, 0, 0, 0};
  return {true, Usage.ru_minflt, Usage.ru_nvcsw, Usage.ru_nivcsw};
}

int CurrentCpu() noexcept { return sched_getcpu(); }

}  // namespace platform
