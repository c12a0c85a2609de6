#include "DeadlineWait.h"

#include <cerrno>
#include <ctime>

#include "Counter.h"

namespace platform {

bool WaitUntilCounter(int64_t Deadline) noexcept {
  if (Deadline <= 0) return true;
  timespec At{};
  At.tv_sec = static_cast<time_t>(Deadline / CounterFrequency);
  At.tv_nsec = static_cast<long>(Deadline % CounterFrequency);
  // clock_nanosleep gives its error rather than setting errno.
  const int Error = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &At, nullptr);
  return Error != EINTR;
}

}  // namespace platform
