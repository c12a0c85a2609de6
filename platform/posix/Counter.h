#pragma once
// The high-resolution counter: CLOCK_MONOTONIC in nanoseconds, read inline so that a timed pass
// holds nothing but the clock read itself.
#include <cstdint>
#include <ctime>

namespace platform {

inline constexpr int64_t CounterFrequency = 1'000'000'000;  // ticks per second

inline int64_t ReadCounter() noexcept {
  timespec Ts;
  clock_gettime(CLOCK_MONOTONIC, &Ts);
  return static_cast<int64_t>(Ts.tv_sec) * CounterFrequency + Ts.tv_nsec;
}

}  // namespace platform
