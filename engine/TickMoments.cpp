#include "TickMoments.h"

#include <algorithm>
#include <cmath>

namespace {

TWideUnsigned PowerOfTen(int N) noexcept {
  TWideUnsigned P = TWideUnsigned::Of(1);
  for (int I = 0; I < N; ++I) P = P * TWideUnsigned::Of(10);
  return P;
}

// Numerator / Denominator in µs as a double. The nearest double, except where the exact value has
// ten decimals or fewer (a half-way value of any text of it): then the double at or just beyond it,
// away from zero, so that a text rounding half away from zero rounds it as the exact value.
double Ratio(const TWideUnsigned& Numerator, const TWideUnsigned& Denominator) noexcept {
  if (Numerator.IsZero()) return 0.0;
  // At least 66 bits of quotient: enough for the nearest double and the side it lies on.
  const int Shift = std::max(0, 66 + Denominator.Bits() - Numerator.Bits());
  TWideUnsigned Quotient, Remainder;
  DivMod(Numerator << Shift, Denominator, Quotient, Remainder);
  TWideUnsigned Sticky = Quotient;
  if (!Remainder.IsZero()) Sticky.Words[0] |= 1u;
  double Value = ToDouble(Sticky);
  const int Order = Compare(FromWholeDouble(Value), Quotient);
  const bool Below = Order < 0 || (Order == 0 && !Remainder.IsZero());
  if (Below) {
    TWideUnsigned Whole, Rest;
    DivMod(Numerator * PowerOfTen(10), Denominator, Whole, Rest);
    if (Rest.IsZero()) Value = std::nextafter(Value, INFINITY);
  }
  return std::ldexp(Value, -Shift);
}

}  // namespace

TWideUnsigned TTickMoments::Wide(const TSum& Sum) noexcept {
  TWideUnsigned W;
  for (int I = 0; I < 3; ++I) {
    W.Words[2 * I] = static_cast<uint32_t>(Sum.Words[I]);
    W.Words[2 * I + 1] = static_cast<uint32_t>(Sum.Words[I] >> 32);
  }
  return W;
}

double TTickMoments::MeanUs(int64_t TicksPerSecond) const noexcept {
  if (Count_ == 0 || TicksPerSecond <= 0) return 0.0;
  const TWideUnsigned Positive = Wide(Positive_), Negative = Wide(Negative_);
  const bool Below = Compare(Positive, Negative) < 0;
  const TWideUnsigned Sum = Below ? Negative - Positive : Positive - Negative;
  const double Mean =
      Ratio(Sum * TWideUnsigned::Of(1'000'000), TWideUnsigned::Of(static_cast<uint64_t>(Count_)) *
                                                    TWideUnsigned::Of(static_cast<uint64_t>(TicksPerSecond)));
  return Below ? -Mean : Mean;
}

// N x (sum of squares) - sum^2 is N^2 times the variance, in ticks^2, an exact whole number. Where
// it is a square the deviation is a fraction like the mean; otherwise it is irrational and no text
// of it lies half-way.
double TTickMoments::StdDevUs(int64_t TicksPerSecond) const noexcept {
  if (Count_ == 0 || TicksPerSecond <= 0) return 0.0;
  const TWideUnsigned Positive = Wide(Positive_), Negative = Wide(Negative_);
  const TWideUnsigned Sum = Compare(Positive, Negative) < 0 ? Negative - Positive : Positive - Negative;
  const TWideUnsigned N = TWideUnsigned::Of(static_cast<uint64_t>(Count_));
  const TWideUnsigned Spread = N * Wide(Squares_) - Sum * Sum;
  const TWideUnsigned Root = SquareRoot(Spread);
  const TWideUnsigned Denominator = N * TWideUnsigned::Of(static_cast<uint64_t>(TicksPerSecond));
  if (Root * Root == Spread) return Ratio(Root * TWideUnsigned::Of(1'000'000), Denominator);
  return std::sqrt(ToDouble(Spread)) / ToDouble(Denominator) * 1e6;
}
