#include "DeadlineWait.h"

#include <windows.h>

#include "Counter.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace platform {

namespace {

// One timer per thread, high-resolution where the system has such timers (Windows 10 1803 on),
// else an ordinary one.
HANDLE ThreadTimer() noexcept {
  thread_local HANDLE Timer = [] {
    HANDLE H = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (H == nullptr) H = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    return H;
  }();
  return Timer;
}

}  // namespace

bool WaitUntilCounter(int64_t Deadline) noexcept {
  const int64_t Left = Deadline - ReadCounter();
  if (Left <= 0) return true;
  // A console's Ctrl-C sets a flag from a thread of its own and interrupts no wait: waits longer
  // than 100 ms end early, for the caller to look at its flag.
  const int64_t Chunk = CounterFrequency / 10;
  const bool Whole = Left <= Chunk;
  const int64_t Wait = Whole ? Left : Chunk;
  // Due times are in 100 ns units; a negative one is relative to now.
  LARGE_INTEGER Due;
  Due.QuadPart = -static_cast<LONGLONG>((static_cast<long double>(Wait) * 1e7L) / CounterFrequency);
  if (Due.QuadPart == 0) Due.QuadPart = -1;
  HANDLE Timer = ThreadTimer();
  if (Timer == nullptr || !SetWaitableTimer(Timer, &Due, 0, nullptr, nullptr, FALSE)) {
    Sleep(static_cast<DWORD>(Wait * 1000 / CounterFrequency));
  } else {
    WaitForSingleObject(Timer, INFINITE);
  }
  // The timer may end a little before the counter reaches the deadline: spin the rest.
  if (Whole)
    while (ReadCounter() < Deadline) {
    }
  return Whole;
}

}  // namespace platform
