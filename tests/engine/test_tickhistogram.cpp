// Guards the histogram of a long run: a value counted in a bin that does not hold it, bins wider
// than 0.1 % or not exact below 2,048 ticks, a value dropped or clipped at the top of the range, a
// percentile outside [minimum, maximum] or off the exact one by more than its bin, and an interval
// narrower than the one the exact values give.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/long/HistogramPercentile.h"
#include "engine/long/TickHistogram.h"
#include "engine/stats/PercentileInterval.h"
#include "engine/stats/RunSummary.h"

namespace {

TEST(TickHistogram, EveryValueBelow2048HasItsOwnBin) {
  for (int64_t V = 0; V < TTickHistogram::ExactBelow; ++V) {
    const std::size_t I = TTickHistogram::IndexOf(V);
    ASSERT_EQ(TTickHistogram::BinLow(I), V);
    ASSERT_EQ(TTickHistogram::BinHigh(I), V);
  }
}

// Values at the edges of doublings, and far up the range.
TEST(TickHistogram, BinsHoldTheirValuesTouchEachOtherAndStayWithin0Point1Percent) {
  const std::vector<int64_t> Values = {
      2048,          2049,     4095, 4096, 4097, 1'000'003, 123'456'789, 3'600'000'000'000, int64_t{1} << 62,
      INT64_MAX - 1, INT64_MAX};
  for (const int64_t V : Values) {
    const std::size_t I = TTickHistogram::IndexOf(V);
    const int64_t Low = TTickHistogram::BinLow(I), High = TTickHistogram::BinHigh(I);
    EXPECT_LE(Low, V) << V;
    EXPECT_GE(High, V) << V;
    EXPECT_LE(static_cast<double>(High - Low + 1), static_cast<double>(Low) / 1024.0) << V;
    EXPECT_EQ(TTickHistogram::IndexOf(Low), I) << V;
    EXPECT_EQ(TTickHistogram::IndexOf(High), I) << V;
    if (High < INT64_MAX) {
      EXPECT_EQ(TTickHistogram::IndexOf(High + 1), I + 1) << V;
    }
  }
}

TEST(TickHistogram, CountsEveryValueExactlyUpToTheTopOfTheRange) {
  TTickHistogram H;
  H.Record(5);
  H.Record(INT64_MAX);
  H.Record(-3);  // counts as 0
  H.Record(70'000, 4);
  EXPECT_EQ(H.Count(), 7u);
  EXPECT_EQ(H.Min(), 0);
  EXPECT_EQ(H.Max(), INT64_MAX);
  uint64_t InBins = 0;
  for (const uint64_t C : H.Counts()) InBins += C;
  EXPECT_EQ(InBins, 7u);
  EXPECT_EQ(H.Counts()[TTickHistogram::IndexOf(70'000)], 4u);

  TTickHistogram Other;
  Other.Record(1);
  Other.Add(H);
  EXPECT_EQ(Other.Count(), 8u);
  EXPECT_EQ(Other.Max(), INT64_MAX);
  EXPECT_EQ(Other.Sum(), H.Sum() + 1);
  Other.Clear();
  EXPECT_EQ(Other.Count(), 0u);
  EXPECT_EQ(Other.Min(), 0);
  EXPECT_EQ(Other.Max(), 0);
}

struct TSample {
  const char* Label;
  int64_t Median;  // ticks
  int Count;
};

class HistogramPercentileTest : public ::testing::TestWithParam<TSample> {};

// Against the exact nearest-rank percentiles and rank intervals of the same values, sorted.
TEST_P(HistogramPercentileTest, StaysWithinOneBinOfTheExactFiguresAndNeverNarrower) {
  std::mt19937_64 Generator(12345);
  std::lognormal_distribution<double> Spread(std::log(static_cast<double>(GetParam().Median)), 0.6);
  std::vector<int64_t> Values;
  TTickHistogram H;
  for (int I = 0; I < GetParam().Count; ++I) {
    const auto V = static_cast<int64_t>(Spread(Generator));
    Values.push_back(V);
    H.Record(V);
  }
  std::sort(Values.begin(), Values.end());
  const auto N = static_cast<int64_t>(Values.size());
  auto At = [&Values](int64_t Rank) { return Values[static_cast<std::size_t>(Rank - 1)]; };
  for (const int32_t Hundredths : SummaryPercentiles) {
    const TTickPercentile P = HistogramPercentile(H, Hundredths);
    const int64_t Exact = At(NearestRank(Hundredths, N));
    const std::size_t Bin = TTickHistogram::IndexOf(Exact);
    EXPECT_GE(P.Ticks, std::max(TTickHistogram::BinLow(Bin), Values.front())) << Hundredths;
    EXPECT_LE(P.Ticks, std::min(TTickHistogram::BinHigh(Bin), Values.back())) << Hundredths;
    if (Exact < TTickHistogram::ExactBelow) {
      EXPECT_EQ(P.Ticks, Exact) << Hundredths;
    }
    const TRankInterval R = PercentileRankInterval(Hundredths, N);
    ASSERT_EQ(P.Low.has_value(), R.Low >= 1) << Hundredths;
    ASSERT_EQ(P.High.has_value(), R.High <= N) << Hundredths;
    if (P.Low) {
      EXPECT_LE(*P.Low, At(R.Low)) << Hundredths;
      EXPECT_GE(*P.Low, Values.front()) << Hundredths;
    }
    if (P.High) {
      EXPECT_GE(*P.High, At(R.High)) << Hundredths;
      EXPECT_LE(*P.High, Values.back()) << Hundredths;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, HistogramPercentileTest,
                         ::testing::Values(TSample{"AllExact", 300, 5000}, TSample{"AcrossTheExactEdge", 2000, 20000},
                                           TSample{"Microseconds", 40'000, 100000}, TSample{"Few", 90'000, 7}),
                         [](const ::testing::TestParamInfo<TSample>& Info) { return std::string(Info.param.Label); });

}  // namespace
