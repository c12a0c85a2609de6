// Guards the 95 % intervals of the percentiles: ranks one off from what the binomial sums give,
// an upper end claimed where the sample is too small to have one, and the pass count that closes it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/stats/PercentileInterval.h"

namespace {

// The independent computation: every binomial weight of N trials, in long double from the mode
// outward by the ratio of neighbours, normalised by their sum; then the ranks by their definition.
TRankInterval ExactRanks(int32_t Hundredths, int64_t N) {
  const long double P = Hundredths / 10000.0L;
  std::vector<long double> W(static_cast<std::size_t>(N) + 1, 0.0L);
  const int64_t Mode = std::min<int64_t>(N, static_cast<int64_t>(std::floor((N + 1) * P)));
  W[static_cast<std::size_t>(Mode)] = 1.0L;
  for (int64_t K = Mode; K < N; ++K)
    W[static_cast<std::size_t>(K + 1)] = W[static_cast<std::size_t>(K)] * (N - K) / (K + 1) * P / (1 - P);
  for (int64_t K = Mode; K > 0; --K)
    W[static_cast<std::size_t>(K - 1)] = W[static_cast<std::size_t>(K)] * K / (N - K + 1) * (1 - P) / P;
  long double Total = 0;
  for (const long double V : W) Total += V;
  TRankInterval R{0, N + 1};
  long double Below = 0;  // P(B <= L - 1) for L = 1, 2, ...
  for (int64_t L = 1; L <= N; ++L) {
    Below += W[static_cast<std::size_t>(L - 1)] / Total;
    if (Below <= 0.025L) R.Low = L;
  }
  long double Above = 0;  // P(B >= U) for U = N, N - 1, ...
  for (int64_t U = N; U >= 1; --U) {
    Above += W[static_cast<std::size_t>(U)] / Total;
    if (Above <= 0.025L) R.High = U;
  }
  return R;
}

TEST(PercentileInterval, RanksMatchExactBinomialSums) {
  const int32_t Percentiles[] = {5000, 9000, 9900, 9990, 9999};
  const int64_t Counts[] = {1,   2,   5,    6,    7,    10,   35,   36,    37,    100,
                            367, 368, 1000, 1577, 3687, 3688, 9180, 20000, 36886, 36887};
  for (const int32_t P : Percentiles)
    for (const int64_t N : Counts) {
      const TRankInterval Got = PercentileRankInterval(P, N), Want = ExactRanks(P, N);
      EXPECT_EQ(Got.Low, Want.Low) << "p" << P / 100.0 << " of " << N;
      EXPECT_EQ(Got.High, Want.High) << "p" << P / 100.0 << " of " << N;
    }
}

// Where the upper end first exists: p^N falls to 2.5 % or below.
TEST(PercentileInterval, TheUpperEndClosesAtTheCountItNames) {
  const struct {
    int32_t Hundredths;
    int64_t Passes;
  } Cases[] = {{5000, 6}, {9000, 36}, {9900, 368}, {9990, 3688}, {9999, 36887}};
  for (const auto& C : Cases) {
    EXPECT_EQ(PassesForUpperEnd(C.Hundredths), C.Passes) << C.Hundredths;
    EXPECT_EQ(PercentileRankInterval(C.Hundredths, C.Passes - 1).High, C.Passes) << "open at " << C.Passes - 1;
    EXPECT_LE(PercentileRankInterval(C.Hundredths, C.Passes).High, C.Passes) << "closed at " << C.Passes;
  }
  EXPECT_EQ(PassesForUpperEnd(10000), 0);
}

TEST(PercentileInterval, TheExtremesAreOpenOnTheirOwnSide) {
  for (const int64_t N : {1, 9180, 10'000'000}) {
    EXPECT_EQ(PercentileRankInterval(0, N).Low, 0);
    EXPECT_EQ(PercentileRankInterval(0, N).High, 1);
    EXPECT_EQ(PercentileRankInterval(10000, N).Low, N);
    EXPECT_EQ(PercentileRankInterval(10000, N).High, N + 1);
  }
  // A large run: the median's interval is about 1.96 standard deviations of ranks either side.
  const TRankInterval Median = PercentileRankInterval(5000, 10'000'000);
  EXPECT_NEAR(static_cast<double>(Median.Low), 5'000'000 - 1.96 * 1581.14, 3);
  EXPECT_NEAR(static_cast<double>(Median.High), 5'000'000 + 1.96 * 1581.14, 3);
}

}  // namespace
