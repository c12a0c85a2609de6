#pragma once
// A distribution-free 95 % confidence interval for a percentile, from the order statistics: the
// ranks l and u of a sample of N such that the percentile of the distribution the sample came from
// lies between the l-th and u-th shortest passes with a probability of at least 95 %. With B the
// number of passes below the percentile, B ~ Binomial(N, p): l is the largest rank with
// P(B < l) <= 2.5 % and u the smallest with P(B >= u) <= 2.5 %. No assumption about the shape of
// the durations is made; ties only make the interval wider.
#include <cstdint>

inline constexpr double IntervalTail = 0.025;  // each side: 95 % in all

struct TRankInterval {
  int64_t Low = 0;   // 1..N, or 0 when the sample is too small for a lower end
  int64_t High = 0;  // 1..N, or N + 1 when it is too small for an upper end
};

// For the fraction P (0 to 1) of N > 0 passes, and for the percentile Hundredths / 100 % (0 to 10000).
TRankInterval RankInterval(double P, int64_t N);
TRankInterval PercentileRankInterval(int32_t Hundredths, int64_t N);

// The fewest passes whose interval for the percentile has an upper end: P(B = N) = p^N <= 2.5 %.
// 0 for the maximum (p = 100 %), which never has one.
int64_t PassesForUpperEnd(int32_t Hundredths) noexcept;
