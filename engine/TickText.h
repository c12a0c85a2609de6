#pragma once
// Durations as text from their exact value. A pass lasts a whole number of counter ticks, but its
// duration in µs, End - Start, is a double whose last bits differ from pass to pass: 40,095 ns
// comes out as 40.094999999997526 in one pass and 40.095000000001164 in another. Every text of a
// duration is therefore written from its whole ticks, so that the logs, the panes, the chart, the
// details and the export agree digit for digit, and a tie at the last digit shown rounds away
// from zero on the exact value.
#include <cstddef>
#include <cstdint>
#include <string>

// The whole ticks of a time in µs (a duration, or a reading from the run's start) of a counter
// with TicksPerSecond ticks a second (> 0).
int64_t TicksOf(double Us, int64_t TicksPerSecond) noexcept;

// The units a tick count is written in, per second.
inline constexpr int64_t Microseconds = 1'000'000;
inline constexpr int64_t Nanoseconds = 1'000'000'000;

// Ticks / TicksPerSecond seconds as a whole number of Unit, rounded half away from zero.
int64_t WholeUnits(int64_t Ticks, int64_t TicksPerSecond, int64_t Unit) noexcept;

// A duration in µs as whole nanoseconds, from its whole ticks where there is a counter rate.
int64_t DurationNanoseconds(double Us, int64_t TicksPerSecond) noexcept;

// Ticks / TicksPerSecond seconds in Unit, fixed point with Decimals decimals (0 to 9) and the given
// separator, rounded half away from zero on the exact value; no sign on a text that rounds to zero.
// The value in units of the last decimal must fit in 63 bits (292 years in ns).
// TickTextTo writes at most TickTextMaxChars.
inline constexpr std::size_t TickTextMaxChars = 40;
char* TickTextTo(char* Out, int64_t Ticks, int64_t TicksPerSecond, int64_t Unit, int Decimals,
                 char DecimalSeparator) noexcept;
std::string TickText(int64_t Ticks, int64_t TicksPerSecond, int64_t Unit, int Decimals, char DecimalSeparator = '.');

// A duration (or reading) in µs of a counter with TicksPerSecond ticks a second, as µs text with
// Decimals decimals, from its whole ticks. A value that is no count of ticks (no counter rate, not
// finite, beyond 2^63 ticks) is written by FixedText's rule instead. DurationTextTo writes at most
// DurationTextMaxChars.
inline constexpr std::size_t DurationTextMaxChars = 340;
char* DurationTextTo(char* Out, double Us, int64_t TicksPerSecond, int Decimals, char DecimalSeparator);
std::string DurationText(double Us, int64_t TicksPerSecond, int Decimals, char DecimalSeparator);
// The window's figure: this process's counter (Engine.PerfFrequency), two decimals, the separator
// of the user's locale (Engine.DecimalSeparator).
std::string DurationText(double Us);
