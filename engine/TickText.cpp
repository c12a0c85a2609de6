/*
 * Writes durations and tick counts as fixed-point text from whole counter ticks rather than from
 * the double in µs. TicksOf rounds the double to ticks, Scaled rescales a tick magnitude to a
 * power-of-ten unit with integer arithmetic, and the text and whole-unit functions put the sign
 * back afterwards, so rounding is half away from zero.
 */
#include "TickText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Engine.h"
#include "FloatText.h"

int64_t TicksOf(double Us, int64_t TicksPerSecond) noexcept {
  return std::llround(Us * static_cast<double>(TicksPerSecond) / 1e6);
}

namespace {

constexpr uint64_t PowersOfTen[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

uint64_t Magnitude(int64_t Ticks) noexcept {
  return Ticks < 0 ? 0 - static_cast<uint64_t>(Ticks) : static_cast<uint64_t>(Ticks);
}

// |Ticks| x Scale / TicksPerSecond rounded half up, Scale being a power of ten up to 10^18. Long
// division keeps every step within 64 bits: the whole seconds first, then one decimal digit of
// the rest at a time.
uint64_t Scaled(uint64_t Ticks, uint64_t PerSecond, uint64_t Scale) noexcept {
  // The common cases, 1 ns or 100 ns ticks, in one step.
  if (Scale % PerSecond == 0) return Ticks * (Scale / PerSecond);
  // Rest >= Divisor - Rest tests 2 x Rest >= Divisor without doubling Rest; with Divisor 10 and
  // Rest 5, it rounds up.
  if (PerSecond % Scale == 0) {
    const uint64_t Divisor = PerSecond / Scale;
    const uint64_t Rest = Ticks % Divisor;
    return Ticks / Divisor + (Rest >= Divisor - Rest ? 1 : 0);
  }
  // For 7 ticks at 3 a second with Scale 10: Value 20, Rest 1; one digit adds 3 (Value 23, Rest
  // 1); 1 >= 2 fails, so 23.
  uint64_t Value = Ticks / PerSecond * Scale;
  uint64_t Rest = Ticks % PerSecond;
  for (uint64_t Place = Scale / 10; Place != 0; Place /= 10) {
    Rest *= 10;
    Value += Rest / PerSecond * Place;
    Rest %= PerSecond;
  }
  return Value + (Rest >= PerSecond - Rest ? 1 : 0);
}

}  // namespace

int64_t WholeUnits(int64_t Ticks, int64_t TicksPerSecond, int64_t Unit) noexcept {
  const uint64_t Value = Scaled(Magnitude(Ticks), static_cast<uint64_t>(TicksPerSecond), static_cast<uint64_t>(Unit));
  return Ticks < 0 ? -static_cast<int64_t>(Value) : static_cast<int64_t>(Value);
}

int64_t DurationNanoseconds(double Us, int64_t TicksPerSecond) noexcept {
  if (TicksPerSecond <= 0) return std::llround(Us * 1000.0);
  return WholeUnits(TicksOf(Us, TicksPerSecond), TicksPerSecond, Nanoseconds);
}

char* TickTextTo(char* Out, int64_t Ticks, int64_t TicksPerSecond, int64_t Unit, int Decimals,
                 char DecimalSeparator) noexcept {
  // Scale is Unit x 10^Decimals, the value in units of the last decimal: 40095 ticks at 10^9 a
  // second, µs, 2 decimals give 4009 rest 5, rounded up to 4010, "40.10".
  const uint64_t Divisor = PowersOfTen[Decimals];
  const uint64_t Value =
      Scaled(Magnitude(Ticks), static_cast<uint64_t>(TicksPerSecond), static_cast<uint64_t>(Unit) * Divisor);
  // A negative value that rounds to zero gets no minus sign.
  if (Ticks < 0 && Value != 0) *Out++ = '-';
  Out = std::to_chars(Out, Out + 24, Value / Divisor).ptr;
  if (Decimals == 0) return Out;
  *Out++ = DecimalSeparator;
  uint64_t Fraction = Value % Divisor;
  // Digits are filled from the right, so a fraction of 5 with two decimals becomes "05".
  for (int I = Decimals - 1; I >= 0; --I) {
    Out[I] = static_cast<char>('0' + Fraction % 10);
    Fraction /= 10;
  }
  return Out + Decimals;
}

std::string TickText(int64_t Ticks, int64_t TicksPerSecond, int64_t Unit, int Decimals, char DecimalSeparator) {
  char Buf[TickTextMaxChars];
  return std::string(Buf, TickTextTo(Buf, Ticks, TicksPerSecond, Unit, Decimals, DecimalSeparator));
}

char* DurationTextTo(char* Out, double Us, int64_t TicksPerSecond, int Decimals, char DecimalSeparator) {
  const double Ticks = Us * static_cast<double>(TicksPerSecond) / 1e6;
  // The range check keeps TicksOf within int64_t. Anything outside it, or no counter rate, goes to
  // the floating text.
  if (TicksPerSecond > 0 && Ticks > -9e18 && Ticks < 9e18)
    return TickTextTo(Out, TicksOf(Us, TicksPerSecond), TicksPerSecond, Microseconds, Decimals, DecimalSeparator);
  if (Decimals == 2) return FloatTextTo(Out, Us, DecimalSeparator);
  const std::string Text = FixedText(Us, Decimals, DecimalSeparator);
  return std::copy(Text.begin(), Text.end(), Out);
}

std::string DurationText(double Us, int64_t TicksPerSecond, int Decimals, char DecimalSeparator) {
  char Buf[DurationTextMaxChars];
  return std::string(Buf, DurationTextTo(Buf, Us, TicksPerSecond, Decimals, DecimalSeparator));
}

std::string DurationText(double Us) { return DurationText(Us, Engine.PerfFrequency, 2, Engine.DecimalSeparator); }
