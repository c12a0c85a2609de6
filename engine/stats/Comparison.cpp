/*
 * Compares one figure of a run with the baseline's, both in microseconds. SamplingNoise classifies
 * the change against both intervals, and RatioText and ChangeText write the difference and the
 * ratio at three significant digits.
 */
#include "engine/stats/Comparison.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/FloatText.h"
#include "engine/stats/ComparisonRecord.h"

TNoise SamplingNoise(double Now, const TInterval& NowInterval, double Then, const TInterval& ThenInterval,
                     int64_t TicksPerSecond) {
  // In whole nanoseconds, the export's resolution: a run and its own export read back are equal.
  const auto Ns = [](double Us) { return std::llround(Us * 1000.0); };
  // 10.5 µs against 10.0 gives 10,500 and 10,000 ns, a difference of 500 past a least change of
  // 100. With the run's low at 10.2 and the baseline's high at 10.3, the result is Beyond.
  const int64_t N = Ns(Now), T = Ns(Then);
  // A change smaller than a verdict on repeats needs is no change worth a mark either.
  if (std::llabs(N - T) < LeastChangeNs(T, TicksPerSecond)) return TNoise::Within;
  if (N > T && NowInterval.Low && Ns(*NowInterval.Low) > T && ThenInterval.High && Ns(*ThenInterval.High) < N)
    return TNoise::Beyond;
  if (N < T && NowInterval.High && Ns(*NowInterval.High) < T && ThenInterval.Low && Ns(*ThenInterval.Low) > N)
    return TNoise::Beyond;
  return TNoise::Within;
}

const char* NoiseText(TNoise Noise) {
  return Noise == TNoise::Beyond ? " (beyond sampling noise)" : " (within sampling noise)";
}

namespace {

int SignificantDigits(const std::string& Text, char DecimalSeparator) {
  int Count = 0;
  bool Leading = true;
  for (const char C : Text) {
    // Separators, signs and zeros before the first other digit are skipped, so "0.00047" has 2.
    if (C == DecimalSeparator || C == '-') continue;
    if (Leading && C == '0') continue;
    Leading = false;
    ++Count;
  }
  return Count;
}

}  // namespace

std::string RatioText(double Ratio, char DecimalSeparator) {
  // Zero, negative, NaN and infinite ratios are written with no decimals.
  if (!(Ratio > 0.0) || !std::isfinite(Ratio)) return FixedText(Ratio, 0, DecimalSeparator);
  // Decimals for three significant digits, once the rounding has settled the leading digit.
  int Decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(Ratio))));
  std::string Text = FixedText(Ratio, Decimals, DecimalSeparator);
  // 0.99951 has a log10 just below 0 and so gets 3 decimals, giving "1.000". That has four
  // significant digits, so it is written again with 2.
  if (Decimals > 0 && Text.find_first_not_of("0" + std::string(1, DecimalSeparator)) != std::string::npos &&
      SignificantDigits(Text, DecimalSeparator) > 3) {
    --Decimals;
    Text = FixedText(Ratio, Decimals, DecimalSeparator);
  }
  const std::size_t Point = Text.find(DecimalSeparator);
  // Trailing zeros are cut only after a separator, so "2130" keeps its zero while "1.00" becomes
  // "1".
  if (Point != std::string::npos) {
    while (Text.back() == '0') Text.pop_back();
    if (Text.size() == Point + 1) Text.pop_back();
  }
  return Text;
}

std::string ChangeText(double Now, double Then, int Decimals, char DecimalSeparator) {
  const double Difference = Now - Then;
  std::string Text = FixedText(Difference, Decimals, DecimalSeparator);
  if (Text[0] != '-') Text.insert(Text.begin(), '+');
  if (Then != 0.0) Text += " (\u00D7" + RatioText(Now / Then, DecimalSeparator) + ")";
  return Text;
}
