// Guards the comparison with a baseline: a change inside what the two samples allow marked as
// real, a real one missed, an open interval taken as closed, and ratios that read ×0.000.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Records.h"
#include "engine/stats/Comparison.h"
#include "engine/stats/ComparisonRecord.h"
#include "engine/stats/Median.h"
#include "engine/stats/RunSummary.h"

namespace {

using velmora_test::RecordOf;

// N durations with a body from 40 to 60 µs and a tail over the last 1 % up to 260 µs, at evenly
// spaced quantiles, in a scrambled order. Body and Tail scale the two parts.
std::vector<double> Durations(int N, double Body, double Tail) {
  std::vector<double> D;
  for (int I = 0; I < N; ++I) {
    const int J = static_cast<int>((static_cast<int64_t>(I) * 7919) % N);  // 7919 is prime: a permutation
    const double U = (J + 0.5) / N;
    D.push_back(Body * (40.0 + 20.0 * U) + (U > 0.99 ? Tail * 200.0 * (U - 0.99) / 0.01 : 0.0));
  }
  return D;
}

struct TNoiseCase {
  const char* Label;
  int Passes;
  double Body, Tail;  // the run's against the baseline's 1, 1
  std::map<std::string, TNoise> Expected;
};

const TNoiseCase NoiseCases[] = {
    {"Identical",
     20000,
     1.0,
     1.0,
     {{"0", TNoise::Within},
      {"50", TNoise::Within},
      {"90", TNoise::Within},
      {"99", TNoise::Within},
      {"99.9", TNoise::Within},
      {"99.99", TNoise::Within},
      {"100", TNoise::Within}}},
    {"HalfAPercentSlower", 1000, 1.005, 1.0, {{"50", TNoise::Within}, {"90", TNoise::Within}}},
    {"FivePercentSlower", 1000, 1.05, 1.0, {{"50", TNoise::Beyond}, {"90", TNoise::Beyond}, {"100", TNoise::Within}}},
    {"FivePercentFaster", 1000, 0.95, 1.0, {{"50", TNoise::Beyond}, {"90", TNoise::Beyond}, {"0", TNoise::Within}}},
    {"TailOnly", 20000, 1.0, 3.0, {{"50", TNoise::Within}, {"90", TNoise::Within}, {"99.9", TNoise::Beyond}}},
    // 100 passes cannot close the upper end of p99, however large the change.
    {"TooFewPasses", 100, 3.0, 3.0, {{"50", TNoise::Beyond}, {"99", TNoise::Within}, {"99.99", TNoise::Within}}},
};

class NoiseCasesTest : public ::testing::TestWithParam<TNoiseCase> {};

TEST_P(NoiseCasesTest, MarkOnlyWhatTheSamplesAllow) {
  const TNoiseCase& C = GetParam();
  const TSummary Then = SummarizeRecord(RecordOf(Durations(C.Passes, 1.0, 1.0)), TStatusKind::None).All;
  const TSummary Now = SummarizeRecord(RecordOf(Durations(C.Passes, C.Body, C.Tail)), TStatusKind::None).All;
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I) {
    const auto It = C.Expected.find(PercentileKey(SummaryPercentiles[I]));
    if (It == C.Expected.end()) continue;
    EXPECT_EQ(SamplingNoise(Now.Percentiles[I], Now.Intervals[I], Then.Percentiles[I], Then.Intervals[I]), It->second)
        << "p" << It->first << ": " << Now.Percentiles[I] << " against " << Then.Percentiles[I];
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, NoiseCasesTest, ::testing::ValuesIn(NoiseCases),
                         [](const auto& Info) { return std::string(Info.param.Label); });

TEST(Comparison, OneSidedIntervalsDecideOnlyWhereTheyAreClosed) {
  const TInterval Closed{9.0, 11.0}, OpenAbove{9.0, std::nullopt}, OpenBelow{std::nullopt, 11.0};
  EXPECT_EQ(SamplingNoise(20, {19.0, 21.0}, 10, Closed), TNoise::Beyond);
  EXPECT_EQ(SamplingNoise(20, {19.0, 21.0}, 10, OpenAbove), TNoise::Within);
  EXPECT_EQ(SamplingNoise(20, {std::nullopt, 21.0}, 10, Closed), TNoise::Within);
  EXPECT_EQ(SamplingNoise(5, {4.0, std::nullopt}, 10, Closed), TNoise::Within);
  EXPECT_EQ(SamplingNoise(5, {4.0, 6.0}, 10, OpenBelow), TNoise::Within);
  EXPECT_EQ(SamplingNoise(5, {4.0, 6.0}, 10, Closed), TNoise::Beyond);
  // Touching is not beyond.
  EXPECT_EQ(SamplingNoise(20, {10.0, 21.0}, 10, Closed), TNoise::Within);
  EXPECT_EQ(SamplingNoise(10, {9.0, 11.0}, 10, Closed), TNoise::Within);
  // A run against its own export read back: the same whole nanoseconds, whatever the last bits.
  EXPECT_EQ(SamplingNoise(40.094999999997526, {40.08, 40.11}, 40.095, {40.094999999, 40.096}), TNoise::Within);
  EXPECT_EQ(SamplingNoise(40.095000000001164, {40.095000000001164, 40.11}, 40.095, {40.08, 40.094999999}),
            TNoise::Within);
  EXPECT_STREQ(NoiseText(TNoise::Beyond), " (beyond sampling noise)");
  EXPECT_STREQ(NoiseText(TNoise::Within), " (within sampling noise)");
}

TEST(Comparison, RatiosShowThreeSignificantDigits) {
  const struct {
    double Ratio;
    char Separator;
    const char* Text;
  } Cases[] = {{0.92834, '.', "0.928"}, {0.00047, '.', "0.00047"}, {0.000471234, ',', "0,000471"},
               {1.0, '.', "1"},         {0.5, '.', "0.5"},         {1.0712, ',', "1,07"},
               {12.345, '.', "12.3"},   {2130.4, '.', "2130"},     {9.996, '.', "10"},
               {0.9996, '.', "1"},      {99.96, '.', "100"},       {0.0, '.', "0"}};
  for (const auto& C : Cases) EXPECT_EQ(RatioText(C.Ratio, C.Separator), C.Text) << C.Ratio;
  EXPECT_EQ(ChangeText(56.0, 59.621, 3, '.'), "-3.621 (\u00D70.939)");
  EXPECT_EQ(ChangeText(9180, 9180, 0, '.'), "+0 (\u00D71)");
  EXPECT_EQ(ChangeText(3, 0, 0, ','), "+3");
}

// The change a gate compares with its least change is the one it prints: never "+2.00 %" for a
// change of 1.996 % that a 2 % gate let through, nor "+1.99 %" for one that tripped it.
TEST(Comparison, ChangeTextFallsOnTheSideOfTheThresholdTheChangeIsOn) {
  const struct {
    double Ratio;
    double Threshold;
    const char* Text;
  } Cases[] = {{1.01996, 0.02, "+1.996 %"}, {1.019996, 0.02, "+1.9996 %"}, {1.02, 0.02, "+2.00 %"},
               {1.0201, 0.02, "+2.01 %"},   {1.0497, 0.0, "+4.97 %"},      {0.95, 0.02, "-5.00 %"},
               {0.99999, 0.0, "-0.001 %"}};
  for (const auto& C : Cases) EXPECT_EQ(ChangePercentText(C.Ratio, C.Threshold), C.Text) << C.Ratio;
}

// A median of an even count of whole nanoseconds is written one way wherever it is shown.
TEST(Comparison, MedianNanosecondsRoundsAHalfToEven) {
  EXPECT_EQ(MedianNanoseconds({12089471.0, 12089472.0}), 12089472);
  EXPECT_EQ(MedianNanoseconds({12089470.0, 12089471.0}), 12089470);
  EXPECT_EQ(MedianNanoseconds({3.0, 1.0, 2.0}), 2);
  EXPECT_EQ(MedianNanoseconds({}), 0);
}

}  // namespace
