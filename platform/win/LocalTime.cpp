#include "LocalTime.h"

#include <windows.h>

namespace platform {

double LocalEpochSeconds() noexcept {
  FILETIME Utc{};
  FILETIME Local{};
  GetSystemTimeAsFileTime(&Utc);
  if (!FileTimeToLocalFileTime(&Utc, &Local)) Local = Utc;
  ULARGE_INTEGER Ticks{};  // 100 ns since 1601-01-01
  Ticks.LowPart = Local.dwLowDateTime;
  Ticks.HighPart = Local.dwHighDateTime;
  constexpr unsigned long long TicksTo1970 = 116444736000000000ULL;
  return static_cast<double>(static_cast<long long>(Ticks.QuadPart - TicksTo1970)) / 1e7;
}

}  // namespace platform
