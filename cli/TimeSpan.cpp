/*
 * Turns a command-line span such as "250us" into seconds. The leading run of digits and dots is
 * the number, the rest must match a unit exactly, and an empty rest means seconds.
 */
#include "TimeSpan.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

std::optional<double> ParseTimeSpan(const std::string& Text) {
  struct TUnit {
    std::string_view Name;
    double Seconds;
  };
  static constexpr TUnit Units[] = {{"h", 3600.0}, {"min", 60.0},       {"m", 60.0},  {"ms", 1e-3},
                                    {"us", 1e-6},  {"\xC2\xB5s", 1e-6}, {"ns", 1e-9}, {"s", 1.0}};
  std::size_t NumberEnd = 0;
  while (NumberEnd < Text.size() &&
         (std::isdigit(static_cast<unsigned char>(Text[NumberEnd])) != 0 || Text[NumberEnd] == '.'))
    ++NumberEnd;
  const std::string_view Unit = std::string_view(Text).substr(NumberEnd);
  double Scale = Unit.empty() ? 1.0 : 0.0;
  for (const TUnit& U : Units)
    if (Unit == U.Name) Scale = U.Seconds;
  double Value = 0.0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + NumberEnd, Value);
  // Rejects an unknown unit, a missing number, or a number from_chars cannot read to its end: in
  // "1.2.3s" it stops at the second dot.
  if (Scale == 0.0 || NumberEnd == 0 || Error != std::errc() || End != Text.data() + NumberEnd) return std::nullopt;
  const double Seconds = Value * Scale;
  if (!(Seconds > 0.0) || !std::isfinite(Seconds)) return std::nullopt;
  return Seconds;
}
