/*
 * Gives the sign test's exact p-value, the fewest pairs that can reach a level, and the ranks
 * bounding a median of ratios.
 */
#include "engine/stats/SignTest.h"

#include <algorithm>
#include <cmath>

#include "engine/stats/PercentileInterval.h"

double SignTestP(int64_t Above, int64_t Below) {
  const int64_t N = Above + Below;
  if (N <= 0) return 1.0;
  const int64_t K = std::min(Above, Below);
  // Terms in logarithms: C(N, i) / 2^N underflows long before N is large.
  double Sum = 0.0;
  for (int64_t I = 0; I <= K; ++I)
    Sum += std::exp(std::lgamma(static_cast<double>(N) + 1.0) - std::lgamma(static_cast<double>(I) + 1.0) -
                    std::lgamma(static_cast<double>(N - I) + 1.0) - static_cast<double>(N) * std::log(2.0));
  return std::min(1.0, 2.0 * Sum);
}

int64_t PairsNeeded(double Alpha) {
  // With all pairs one way p is 2^(1-N), so for 0.05 N grows past 5 (0.0625) and stops at 6
  // (0.03125).
  int64_t N = 1;
  while (SignTestP(N, 0) >= Alpha) ++N;
  return N;
}

TRatioRanks MedianRatioRanks(int64_t N) {
  if (N <= 0) return {0, 1};
  const TRankInterval R = RankInterval(0.5, N);
  return {R.Low, R.High};
}
