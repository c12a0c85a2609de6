#pragma once
// The wall clock in local time: seconds since 1970-01-01 00:00 local time, with the fraction.
namespace platform {

double LocalEpochSeconds() noexcept;

}  // namespace platform
