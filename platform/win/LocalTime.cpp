#include "LocalTime.h"

#include <windows.h>

#include <ctime>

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

// The C runtime's local time knows no offset field: the offset is the local fields read back as
// if they were UTC, less the moment itself.
void LocalCalendar(int64_t UnixSeconds, std::tm& Local, long& OffsetSeconds) noexcept {
  const time_t T = static_cast<time_t>(UnixSeconds);
  Local = tm{};
  OffsetSeconds = 0;
  if (localtime_s(&Local, &T) != 0) return;
  std::tm Copy = Local;
  const time_t AsUtc = _mkgmtime(&Copy);
  if (AsUtc != static_cast<time_t>(-1)) OffsetSeconds = static_cast<long>(AsUtc - T);
}

}  // namespace platform
