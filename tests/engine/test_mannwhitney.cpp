// Guards the regression verdict: a p-value off from the exact permutation distribution (ties
// above all), a verdict drawn from repeats too few to reach p < 0.05, and a change below 1 %
// called slower.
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

TEST(MannWhitney, TheSmallestPOfASplitSaysWhenRepeatsSuffice) {
  EXPECT_DOUBLE_EQ(SmallestP(3, 3), 0.1);
  EXPECT_DOUBLE_EQ(SmallestP(4, 4), 2.0 / 70);
  EXPECT_NEAR(SmallestP(3, 3), BruteForceP({1, 2, 3}, {4, 5, 6}), 1e-12);
  EXPECT_EQ(RepeatsNeeded(3), 5);  // 2 / C(8, 3) = 0.036; 4 against 3 gives 0.057
  EXPECT_EQ(RepeatsNeeded(4), 4);
  EXPECT_EQ(RepeatsNeeded(8), 2);  // 2 / C(10, 2) = 0.044
  // 39 against 1 sits exactly on 2 / 40 = 0.05, which is not below it in any build's arithmetic.
  EXPECT_FALSE(SplitCanGiveFivePercent(39, 1));
  EXPECT_TRUE(SplitCanGiveFivePercent(40, 1));
  EXPECT_EQ(RepeatsNeeded(1), 40);
  const TJudgement OnTheTie = Judge(std::vector<double>(39, 2.0), {1.0});
  EXPECT_EQ(OnTheTie.Verdict, TVerdict::TooFewRepeats);
  EXPECT_EQ(OnTheTie.Needed, 40);
}

TEST(MannWhitney, VerdictsNeedBothSignificanceAndOnePercent) {
  const std::vector<double> Then = {53.7, 54.0, 54.4, 54.9, 55.3, 55.8, 56.2, 56.9};
  std::vector<double> Later(Then);
  for (double& V : Later) V *= 1.08;
  const TJudgement Slower = Judge(Later, Then);
  EXPECT_EQ(Slower.Verdict, TVerdict::Slower);
  EXPECT_EQ(VerdictText(Slower), "slower");
  EXPECT_LT(Slower.P, 0.05);
  std::vector<double> Earlier(Then);
  for (double& V : Earlier) V *= 0.9;
  EXPECT_EQ(Judge(Earlier, Then).Verdict, TVerdict::Faster);
  // Separated sets whose medians differ by less than 1 %: significant, yet no change worth a verdict.
  const std::vector<double> Tight = {100.0, 100.1, 100.2, 100.3}, TightLater = {100.4, 100.5, 100.6, 100.7};
  const TJudgement Small = Judge(TightLater, Tight);
  EXPECT_LT(Small.P, 0.05);
  EXPECT_EQ(Small.Verdict, TVerdict::NoClearChange);
  EXPECT_EQ(Judge(Then, Then).Verdict, TVerdict::NoClearChange);
  const TJudgement Few = Judge({60, 61, 62}, {50, 51, 52});
  EXPECT_EQ(Few.Verdict, TVerdict::TooFewRepeats);
  EXPECT_EQ(VerdictText(Few), "too few repeats: needs 5 against the baseline's 3");
  EXPECT_EQ(VerdictText(Judge({60, 61, 62}, {50})), "too few repeats: needs 40 against the baseline's 1");
}

}  // namespace
