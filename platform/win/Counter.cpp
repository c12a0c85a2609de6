#include "platform/win/Counter.h"

#include <windows.h>

namespace platform {

int64_t ReadCounterFrequency() noexcept {
  LARGE_INTEGER Frequency{};
  // Never fails on a system since Windows XP; 0 would make every duration a division by zero.
  if (!QueryPerformanceFrequency(&Frequency) || Frequency.QuadPart <= 0) return 1;
  return Frequency.QuadPart;
}

int64_t ReadCounter() noexcept {
  LARGE_INTEGER Now;
  QueryPerformanceCounter(&Now);
  return Now.QuadPart;
}

}  // namespace platform
