#pragma once
// Waiting for an absolute counter reading, for calls made at fixed deadlines: the deadline is
// absolute, so that the time a wait or a call takes never shifts the deadlines after it. POSIX
// systems: clock_nanosleep on CLOCK_MONOTONIC (the counter's clock) with TIMER_ABSTIME; Windows: a
// high-resolution waitable timer (where the system has one) set to the time left.
#include <cstdint>

namespace platform {

// Waits until ReadCounter() reaches Deadline. True once it has; false when the wait ended early
// (an interrupt, or on Windows every 100 ms of a longer wait), so that the caller can look at its
// stop flag and wait again.
bool WaitUntilCounter(int64_t Deadline) noexcept;

}  // namespace platform
