#include "LocalTime.h"

#include <ctime>

namespace platform {

// Unix time shifted by the local UTC offset, so it reads as local wall time; e.g. UTC+2 adds 7200
// seconds.
double LocalEpochSeconds() noexcept {
  timespec Now{};
  clock_gettime(CLOCK_REALTIME, &Now);
  tm Local{};
  const time_t Seconds = Now.tv_sec;
  localtime_r(&Seconds, &Local);
  return static_cast<double>(Now.tv_sec + Local.tm_gmtoff) + Now.tv_nsec / 1e9;
}

void LocalCalendar(int64_t UnixSeconds, std::tm& Local, long& OffsetSeconds) noexcept {
  const time_t T = static_cast<time_t>(UnixSeconds);
  // Zeroed first, so a failed localtime_r leaves zero fields and an offset of 0.
  Local = tm{};
  localtime_r(&T, &Local);
  OffsetSeconds = Local.tm_gmtoff;
}

}  // namespace platform
