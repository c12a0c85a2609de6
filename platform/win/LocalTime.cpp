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
// if they were UTC, less the moment itself. The 64-bit functions: the 32-bit runtime's time_t is
// 32 bits wide and ends in 2038.
void LocalCalendar(int64_t UnixSeconds, std::tm& Local, long& OffsetSeconds) noexcept {
  const __time64_t T = UnixSeconds;
  Local = tm{};
  OffsetSeconds = 0;
  if (_localtime64_s(&Local, &T) != 0) return;
  std::tm Copy = Local;
  const __time64_t AsUtc = _mkgmtime64(&Copy);
  if (AsUtc != -1) OffsetSeconds = static_cast<long>(AsUtc - T);
}

}  // namespace platform
