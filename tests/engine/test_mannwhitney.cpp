// Guards the test under every verdict on repeats: a p-value off from the exact permutation
// distribution (ties above all), and sizes too small to reach p < 0.05 taken as enough.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/stats/MannWhitney.h"

namespace {

// The independent computation: every way of choosing which pooled values form the first set, the
// rank sum of each with mid-ranks, and the share at least as far from the mean as the one seen.
double BruteForceP(const std::vector<double>& A, const std::vector<double>& B) {
  std::vector<double> Pooled = A;
  Pooled.insert(Pooled.end(), B.begin(), B.end());
  const int N = static_cast<int>(Pooled.size()), M = static_cast<int>(A.size());
  std::vector<double> Rank(static_cast<std::size_t>(N));
  for (int I = 0; I < N; ++I) {
    double Below = 0, Equal = 0;
    for (int J = 0; J < N; ++J) {
      Below += Pooled[static_cast<std::size_t>(J)] < Pooled[static_cast<std::size_t>(I)];
      Equal += Pooled[static_cast<std::size_t>(J)] == Pooled[static_cast<std::size_t>(I)];
    }
    Rank[static_cast<std::size_t>(I)] = Below + (Equal + 1) / 2;
  }
  const double Mean = M * (N + 1) / 2.0;
  double Seen = 0;
  for (int I = 0; I < M; ++I) Seen += Rank[static_cast<std::size_t>(I)];
  int AsFar = 0, All = 0;
  for (unsigned Mask = 0; Mask < (1u << N); ++Mask) {
    if (__builtin_popcount(Mask) != M) continue;
    double Sum = 0;
    for (int I = 0; I < N; ++I)
      if (Mask & (1u << I)) Sum += Rank[static_cast<std::size_t>(I)];
    ++All;
    if (std::fabs(Sum - Mean) >= std::fabs(Seen - Mean) - 1e-9) ++AsFar;
  }
  return static_cast<double>(AsFar) / All;
}

TEST(MannWhitney, PValuesMatchEveryPermutation) {
  const std::vector<std::pair<std::vector<double>, std::vector<double>>> Sets = {
      {{1, 2, 3}, {4, 5, 6}},
      {{1, 2, 3, 4}, {5, 6, 7, 8}},
      {{5, 6, 7, 8}, {1, 2, 3, 4}},
      {{1, 3, 5, 7}, {2, 4, 6, 8}},
      {{53.7, 55.1, 62.6, 57.0, 54.2}, {56.3, 58.8, 60.1, 55.9, 59.4}},
      {{2, 2, 2, 3}, {2, 3, 3, 3}},           // ties across the sets
      {{1, 1, 1}, {1, 1, 1, 1}},              // all tied
      {{4, 4, 5, 9, 9, 9}, {1, 4, 9, 2, 2}},  // ties within and across
      {{10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11}},
      {{1, 2}, {3}},
  };
  for (const auto& [A, B] : Sets)
    EXPECT_NEAR(MannWhitneyP(A, B), BruteForceP(A, B), 1e-12) << A.size() << " against " << B.size();
  EXPECT_EQ(MannWhitneyP({}, {1, 2}), 1.0);
}

TEST(MannWhitney, RepeatsSufficeWhenWhollySeparatedSetsReachFivePercent) {
  // Sets of these sizes wholly apart give the smallest p their sizes can; repeats suffice exactly
  // when that p is below 0.05. 39 against 1 sits on 2 / 40 = 0.05, not below it in any arithmetic.
  const std::vector<std::pair<int, int>> Sizes = {{1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 3}, {4, 4},
                                                  {2, 8}, {1, 8}, {2, 5}, {3, 4}, {6, 2}, {9, 1}};
  for (const auto& [M, N] : Sizes) {
    std::vector<double> A, B;
    for (int I = 0; I < M; ++I) A.push_back(I);
    for (int I = 0; I < N; ++I) B.push_back(100 + I);
    EXPECT_EQ(SplitCanGiveFivePercent(M, N), BruteForceP(A, B) < 0.05) << M << " against " << N;
  }
  EXPECT_FALSE(SplitCanGiveFivePercent(39, 1));
  EXPECT_TRUE(SplitCanGiveFivePercent(40, 1));
  EXPECT_FALSE(SplitCanGiveFivePercent(0, 5));
  EXPECT_EQ(RepeatsNeeded(1), 40);
  EXPECT_EQ(RepeatsNeeded(3), 5);  // 2 / C(8, 3) = 0.036; 4 against 3 gives 0.057
  EXPECT_EQ(RepeatsNeeded(4), 4);
  EXPECT_EQ(RepeatsNeeded(8), 2);  // 2 / C(10, 2) = 0.044
}

}  // namespace
