// Guards the details' figures: nearest-rank percentiles that drift by one rank through floating-point
// ceilings, and failed passes that leak into the successful figures.
#include <gtest/gtest.h>

#include "FakeRunHost.h"
#include "engine/Statistics.h"

#include <algorithm>
#include <map>
#include <random>

#include "Records.h"
#include "engine/stats/Baseline.h"
#include "engine/stats/PercentileInterval.h"
#include "engine/stats/RunSummary.h"

namespace {

using velmora_test::RecordOf;

// The independent computation: an ascending copy and the smallest rank r with r / N >= p / 100.
double NaivePercentile(std::vector<double> D, int32_t Hundredths) {
  std::sort(D.begin(), D.end());
  const int64_t N = static_cast<int64_t>(D.size());
  int64_t R = 1;
  while (R < N && R * 10000 < static_cast<int64_t>(Hundredths) * N) ++R;
  return D[static_cast<std::size_t>(R - 1)];
}

void ExpectSummaryOf(const TSummary& S, const std::vector<double>& D) {
  ASSERT_EQ(S.Passes, static_cast<int64_t>(D.size()));
  if (D.empty()) return;
  EXPECT_EQ(S.Minimum, *std::min_element(D.begin(), D.end()));
  EXPECT_EQ(S.Maximum, *std::max_element(D.begin(), D.end()));
  std::vector<double> Ascending = D;
  std::sort(Ascending.begin(), Ascending.end());
  const int64_t N = static_cast<int64_t>(D.size());
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I) {
    EXPECT_EQ(S.Percentiles[I], NaivePercentile(D, SummaryPercentiles[I]))
        << "p" << PercentileKey(SummaryPercentiles[I]);
    // The interval's ends are the passes of its ranks, open where a rank lies outside the run.
    const TRankInterval R = PercentileRankInterval(SummaryPercentiles[I], N);
    const TInterval& Got = S.Intervals[I];
    EXPECT_EQ(Got.Low.has_value(), R.Low >= 1);
    EXPECT_EQ(Got.High.has_value(), R.High <= N);
    if (Got.Low) {
      EXPECT_EQ(*Got.Low, Ascending[static_cast<std::size_t>(R.Low - 1)]);
    }
    if (Got.High) {
      EXPECT_EQ(*Got.High, Ascending[static_cast<std::size_t>(R.High - 1)]);
    }
  }
  long double Sum = 0;
  for (double V : D) Sum += V;
  const long double Mean = Sum / D.size();
  long double Squares = 0;
  for (double V : D) Squares += (V - Mean) * (V - Mean);
  EXPECT_NEAR(S.Mean, static_cast<double>(Mean), 1e-9 * (1 + std::fabs(static_cast<double>(Mean))));
  EXPECT_NEAR(S.StdDev, std::sqrt(static_cast<double>(Squares / D.size())), 1e-9 * (1 + static_cast<double>(Mean)));
}

struct TPercentileCase {
  std::string Label;
  std::vector<double> Durations;
  std::vector<uint32_t> Statuses;  // empty: all 0
};

std::vector<TPercentileCase> PercentileCases() {
  std::vector<TPercentileCase> Cases = {
      {"OnePass", {7.125}, {}},
      {"TwoPasses", {9.0, 2.5}, {}},
      {"TenPasses", {5, 1, 9, 3, 7, 2, 8, 4, 10, 6}, {}},
      {"Ties", {4, 4, 1, 4, 2, 2, 9, 9, 4, 1}, {}},
      {"AllEqual", std::vector<double>(37, 3.5), {}},
      // A lost echo answer counted as 100 ms, and failed passes that tie with successful ones.
      {"FailuresMixed", {5, 100000, 5, 7, 5, 0, 9, 7, 100000, 6}, {0, 11, 3, 0, 0, 3, 0, 11, 11, 0}},
      {"AllFailed", {1, 2, 3}, {4, 4, 5}},
      {"OneSucceeded", {8, 2, 3}, {4, 0, 5}},
  };
  std::mt19937 Gen(12);
  std::uniform_int_distribution<int> Value(0, 40), Fail(0, 9);
  TPercentileCase Big{"ThousandPasses", {}, {}};
  for (int I = 0; I < 1000; ++I) {
    Big.Durations.push_back(Value(Gen) * 0.25);
    Big.Statuses.push_back(Fail(Gen) == 0 ? 1000u + static_cast<uint32_t>(Fail(Gen)) : 0u);
  }
  Cases.push_back(Big);
  TPercentileCase BigClean{"ThousandPassesNoFailure", Big.Durations, {}};
  Cases.push_back(BigClean);
  return Cases;
}

// The durations are whole nanoseconds: read at a 1 ns counter they keep every digit, whatever the
// counter of the machine (100 ns under Windows) and whatever rate an earlier test left behind.
class PercentileCasesTest : public ::testing::TestWithParam<TPercentileCase> {
 protected:
  void SetUp() override {
    Saved = Engine.PerfFrequency;
    Engine.PerfFrequency = 1'000'000'000;
  }
  void TearDown() override { Engine.PerfFrequency = Saved; }

 private:
  int64_t Saved = 0;
};

TEST_P(PercentileCasesTest, MatchAnIndependentComputation) {
  const TPercentileCase& C = GetParam();
  const TbufType Rec = RecordOf(C.Durations, C.Statuses);
  const TRunSummary S = SummarizeRecord(Rec, TStatusKind::DeviceCall);
  ExpectSummaryOf(S.All, C.Durations);
  std::vector<double> Ok;
  std::map<uint32_t, int64_t> Counts;
  for (std::size_t I = 0; I < C.Durations.size(); ++I) {
    const uint32_t Status = C.Statuses.empty() ? 0 : C.Statuses[I];
    ++Counts[Status];
    if (Status == 0) Ok.push_back(C.Durations[I]);
  }
  EXPECT_EQ(S.Failed, static_cast<int64_t>(C.Durations.size() - Ok.size()));
  ExpectSummaryOf(S.Successful, Ok);
  std::vector<TStatusCount> Expected;
  for (const auto& [Status, Count] : Counts)
    Expected.push_back({Status, Count, StatusMeaning(TStatusKind::DeviceCall, Status)});
  EXPECT_EQ(S.Statuses, Expected);
  // Over all passes the average and the spread are the window's own figures, bit for bit.
  TbufType Copy = Rec;
  TFakeRunHost Host;
  ComputeStatistics(Host, Copy, Engine.PerfFrequency, Engine.DecimalSeparator);
  EXPECT_EQ(S.All.Mean, Copy.AvgTime);
  EXPECT_EQ(S.All.StdDev, Copy.StdDev);
}

INSTANTIATE_TEST_SUITE_P(Summary, PercentileCasesTest, ::testing::ValuesIn(PercentileCases()),
                         [](const auto& Info) { return Info.param.Label; });

TEST(RunSummary, RanksAreExactWhereAFloatingCeilingIsNot) {
  // 0.999 * 1000 is 999.0000000000001 in double: a floating ceiling would give rank 1000.
  EXPECT_EQ(NearestRank(9990, 1000), 999);
  EXPECT_EQ(NearestRank(9999, 10000), 9999);
  EXPECT_EQ(NearestRank(9999, 10'000'000), 9'999'000);
  EXPECT_EQ(NearestRank(9900, 2'000'000'000), 1'980'000'000);
  EXPECT_EQ(NearestRank(0, 5), 1);
  EXPECT_EQ(NearestRank(10000, 5), 5);
  EXPECT_EQ(NearestRank(5000, 3), 2);
  EXPECT_EQ(NearestRank(9000, 1), 1);
  EXPECT_EQ(PercentileKey(0), "0");
  EXPECT_EQ(PercentileKey(9990), "99.9");
  EXPECT_EQ(PercentileKey(9999), "99.99");
  EXPECT_EQ(PercentileKey(10000), "100");
}

TEST(RunSummary, NoPassesAndAnUnfinishedRecordGiveAnEmptySummary) {
  TbufType Empty;
  EXPECT_EQ(SummarizeRecord(Empty, TStatusKind::DeviceCall).All.Passes, 0);
  EXPECT_TRUE(SummarizeRecord(Empty, TStatusKind::DeviceCall).Statuses.empty());
  // Passes without their sorted copy (an aborted run's state) are never read out of bounds.
  TbufType Unfinished = RecordOf({1, 2, 3});
  Unfinished.SortedPasses.clear();
  EXPECT_EQ(SummarizeRecord(Unfinished, TStatusKind::DeviceCall).All.Passes, 0);
}

TEST(RunSummary, BaselineIsACopyThatOutlivesTheRecord) {
  TbufType Rec = RecordOf({3, 1, 2, 5}, {0, 0, 7, 0});
  const TBaseline B = MakeBaseline(Rec, TStatusKind::DeviceCall, "box");
  Rec = RecordOf({100});
  EXPECT_EQ(B.Durations, (std::vector<double>{1, 2, 3, 5}));
  EXPECT_EQ(B.Summary.All.Passes, 4);
  EXPECT_EQ(B.Summary.Failed, 1);
  EXPECT_EQ(B.Summary.Successful.Maximum, 5);
}

}  // namespace
