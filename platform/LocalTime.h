#pragma once
// The wall clock in local time: seconds since 1970-01-01 00:00 local time, with the fraction.
#include <cstdint>
#include <ctime>

namespace platform {

double LocalEpochSeconds() noexcept;

// The local calendar fields of a moment (seconds since 1970 UTC) and the local offset from UTC at
// that moment, in seconds east.
void LocalCalendar(int64_t UnixSeconds, std::tm& Local, long& OffsetSeconds) noexcept;

}  // namespace platform
