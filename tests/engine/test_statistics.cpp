// Guards the figures a run reports and the order the sorted log and bars rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "FakeRunHost.h"
#include "engine/SortPasses.h"
#include "engine/Statistics.h"

namespace {

TbufType UnsortedRecordOf(const std::vector<double>& Durations) {
  TbufType Rec;
  double T = 5.0;
  for (double D : Durations) {
    Rec.Passes.push_back({T, T + D});
    T += D + 1.5;
  }
  Rec.SortedPasses.resize(Rec.Passes.size());
  return Rec;
}

struct TStatsCase {
  const char* Name;
  std::vector<double> Durations;
  double Min, Max;
  int MinIndex, MaxIndex;
};

class StatsCases : public ::testing::TestWithParam<TStatsCase> {};

// Compared against a straightforward computation over the same durations.
TEST_P(StatsCases, MatchAnIndependentComputation) {
  const TStatsCase& C = GetParam();
  TbufType Rec = UnsortedRecordOf(C.Durations);
  TFakeRunHost Host;
  ComputeStatistics(Host, Rec, Engine.PerfFrequency, Engine.DecimalSeparator);
  std::vector<double> D;
  for (const TTimedPass& P : Rec.Passes) D.push_back(P.End - P.Start);
  const double Mean = std::accumulate(D.begin(), D.end(), 0.0) / static_cast<double>(D.size());
  double Var = 0;
  for (double X : D) Var += (X - Mean) * (X - Mean);
  EXPECT_EQ(Rec.MinTime, C.Min);
  EXPECT_EQ(Rec.MaxTime, C.Max);
  EXPECT_EQ(Rec.MinIndex, C.MinIndex);
  EXPECT_EQ(Rec.MaxIndex, C.MaxIndex);
  EXPECT_NEAR(Rec.AvgTime, Mean, 1e-9);
  EXPECT_NEAR(Rec.StdDev, std::sqrt(Var / static_cast<double>(D.size())), 1e-9);
  EXPECT_EQ(Duration(Rec.SortedPasses.front()), Rec.MaxTime);
  EXPECT_EQ(Duration(Rec.SortedPasses.back()), Rec.MinTime);
}

INSTANTIATE_TEST_SUITE_P(Cases, StatsCases,
                         ::testing::Values(TStatsCase{"OnePass", {4.0}, 4.0, 4.0, 0, 0},
                                           TStatsCase{"AllEqualEarliestWins", {2.0, 2.0, 2.0}, 2.0, 2.0, 0, 0},
                                           TStatsCase{"FailedProbes", {0.0, 0.0}, 0.0, 0.0, 0, 0},
                                           TStatsCase{"LongestIsLast", {3.0, 1.0, 2.0, 9.0}, 1.0, 9.0, 1, 3},
                                           TStatsCase{"TiesKeepTheFirst", {5.0, 1.0, 5.0, 1.0}, 1.0, 5.0, 1, 0}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ComputeStatistics, WritesTheTwoLinesAndTheStages) {
  TbufType Rec = UnsortedRecordOf({1.0, 2.0, 3.0});
  TFakeRunHost Host;
  ComputeStatistics(Host, Rec, Engine.PerfFrequency, Engine.DecimalSeparator);
  ASSERT_EQ(Host.ResultLines.size(), 2u);
  EXPECT_EQ(Host.ResultLines[0], "Shortest call took 1.00\u00B5s, Longest took 3.00\u00B5s, Average was 2.00");
  EXPECT_EQ(Host.ResultLines[1], "Standard Deviation: 0.82\u00B5s");
  ASSERT_EQ(Host.Stages.size(), 3u);
  EXPECT_EQ(Host.Stages[0].Text, "Calculating...");
  EXPECT_EQ(Host.Stages[1].Text, "Copying for sort");
  EXPECT_EQ(Host.Stages[2].Text, "Sorting");
  EXPECT_EQ(Host.Stages[2].Color, 0x00FFFFu);
  EXPECT_FLOAT_EQ(Host.Stages[2].Fraction, 0.7f);
}

// Zero passes: the lines show zeros instead of an infinite shortest pass.
TEST(ComputeStatistics, ZeroPassesShowZeros) {
  TbufType Rec;
  TFakeRunHost Host;
  ComputeStatistics(Host, Rec, Engine.PerfFrequency, Engine.DecimalSeparator);
  EXPECT_EQ(Host.ResultLines[0], "Shortest call took 0.00\u00B5s, Longest took 0.00\u00B5s, Average was 0.00");
  EXPECT_EQ(Host.ResultLines[1], "Standard Deviation: 0.00\u00B5s");
  EXPECT_TRUE(Rec.SortedPasses.empty());
}

TEST(CopyAndSort, ReportsProgressOncePerStep) {
  TbufType Rec = UnsortedRecordOf(std::vector<double>(9000, 1.0));
  TFakeRunHost Host;
  Host.StripWidth = 976;
  CopyAndSort(Host, Rec);
  // Step round(9000 / 976) = 9: reports at 0, 9, 18, ... 8991.
  ASSERT_EQ(Host.Progress.size(), 1000u);
  EXPECT_DOUBLE_EQ(Host.Progress[1], 9.0 / 9000.0);
  EXPECT_EQ(Rec.Passes.size(), 9000u);
}

// The sort must give the reference order of durations at every size: around each gap of the
// classic table, around the switch to the radix sort above 1577 passes, and further up.
TEST(ShellSortPasses, MatchesAReferenceSortAroundEveryGap) {
  std::vector<std::size_t> Sizes = {0, 1, 2, 3, 4, 5, 6, 10, 11, 12};
  for (std::size_t G : {23,   24,   57,   58,   132,  133,  301,  302,   701,   702,   703,   1577,  1578,
                        1579, 3548, 3549, 3550, 7983, 7984, 7985, 17961, 17962, 17963, 40412, 40413, 40414})
    Sizes.push_back(G);
  std::mt19937 Rng(7);
  for (std::size_t N : Sizes) {
    std::vector<double> D(N);
    // Few distinct values, so that equal durations are common.
    for (double& X : D) X = static_cast<double>(Rng() % 50) * 0.25;
    TbufType Rec = UnsortedRecordOf(D);
    Rec.SortedPasses = Rec.Passes;
    ShellSortPasses(Rec);
    std::vector<double> Got, Want = D;
    for (const TTimedPass& P : Rec.SortedPasses) Got.push_back(Duration(P));
    std::vector<double> Recomputed;
    for (const TTimedPass& P : Rec.Passes) Recomputed.push_back(Duration(P));
    std::sort(Recomputed.begin(), Recomputed.end(), std::greater<>());
    ASSERT_EQ(Got, Recomputed) << "size " << N;
  }
}

// Below 702 elements the procedure is the classic one: with distinct keys the result is fixed,
// and equal keys within one gap's pass keep their order.
TEST(ShellSortPasses, EqualDurationsKeepTheirOrderWithGapOne) {
  TbufType Rec = UnsortedRecordOf({1.0, 3.0, 1.0, 2.0});
  Rec.SortedPasses = Rec.Passes;
  ShellSortPasses(Rec);
  EXPECT_EQ(Rec.SortedPasses[2].Start, Rec.Passes[0].Start);
  EXPECT_EQ(Rec.SortedPasses[3].Start, Rec.Passes[2].Start);
}

// Above the classic gaps' reach the sort is another algorithm: whatever the shape of the
// durations, the sorted durations must be exactly those of a reference sort, longest first.
TEST(ShellSortPasses, SortedDurationsMatchAReferenceForEveryShape) {
  enum TShape { AllEqual, Ascending, Descending, Random, HeavyTies, Tiny, Spread, Clustered, FarOut };
  // Sizes around the switch at 1577, the insertion limit inside the radix sort's buckets, and large.
  const std::size_t Sizes[] = {0, 1, 2, 47, 48, 49, 701, 702, 1576, 1577, 1578, 1579, 3000, 65537, 300000};
  std::mt19937_64 Rng(11);
  for (TShape Shape : {AllEqual, Ascending, Descending, Random, HeavyTies, Tiny, Spread, Clustered, FarOut}) {
    for (std::size_t N : Sizes) {
      TbufType Rec;
      double T = 100000.0;
      for (std::size_t I = 0; I < N; ++I) {
        double D = 0;
        switch (Shape) {
          case AllEqual:
            D = 0.03;
            break;
          case Ascending:
            D = static_cast<double>(I) * 0.001;
            break;
          case Descending:
            D = static_cast<double>(N - I) * 0.001;
            break;
          case Random:
            D = static_cast<double>(Rng() >> 11) * 0x1p-40;
            break;
          case HeavyTies:
            D = static_cast<double>(Rng() % 3) * 0.5;
            break;
          case Tiny:
            D = static_cast<double>(Rng() % 4) * 0x1p-1060;
            break;  // subnormal and zero
          case Spread:
            D = std::ldexp(1.0, static_cast<int>(Rng() % 80) - 40);
            break;
          case Clustered:
            D = 0.02 + static_cast<double>(Rng() % 4) * 0.001;
            break;
          // Mostly a few close values, now and then one far longer or a zero (a failed pass).
          case FarOut:
            D = Rng() % 500 == 0   ? 1000.0 + static_cast<double>(Rng() % 7)
                : Rng() % 700 == 0 ? 0.0
                                   : 0.02 + static_cast<double>(Rng() % 3) * 0.001;
            break;
        }
        // As the run stores them: readings from the run's start, whose rounding leaves noise in
        // the durations' low bits.
        Rec.Passes.push_back({T, T + D});
        T += D + 0.37;
      }
      std::vector<double> Want, Expected;
      for (const TTimedPass& P : Rec.Passes) Want.push_back(Duration(P));
      std::sort(Want.begin(), Want.end(), std::greater<>());
      for (const TTimedPass& P : Rec.Passes) Expected.push_back(P.Start);
      std::sort(Expected.begin(), Expected.end());
      // Sorting a copy in place, and copying and sorting as a run does.
      for (bool AsTheRun : {false, true}) {
        if (AsTheRun) {
          TFakeRunHost Host;
          Rec.SortedPasses.clear();
          CopyAndSort(Host, Rec);
        } else {
          Rec.SortedPasses = Rec.Passes;
          ShellSortPasses(Rec);
        }
        std::vector<double> Got;
        for (const TTimedPass& P : Rec.SortedPasses) Got.push_back(Duration(P));
        ASSERT_EQ(Got, Want) << "shape " << Shape << ", size " << N << (AsTheRun ? ", copied" : "");
        // Every pass is still there once: the sorted array is a permutation of the passes.
        std::vector<double> Starts;
        for (const TTimedPass& P : Rec.SortedPasses) Starts.push_back(P.Start);
        std::sort(Starts.begin(), Starts.end());
        ASSERT_EQ(Starts, Expected) << "shape " << Shape << ", size " << N << (AsTheRun ? ", copied" : "");
      }
    }
  }
}

// Up to 1577 passes the procedure is the classic insertion sort over the gaps 701 ... 1, down to
// the order among equal durations. Every case but the first holds passes of 1 µs and one of 2 µs,
// whose way to the front through the gaps in use, traced by hand, leaves a trail of moved passes.
TEST(ShellSortPasses, ClassicProcedureUpTo1577Passes) {
  struct TCase {
    const char* Name;
    std::vector<double> Durations;  // empty: N passes of 1 µs with the one of 2 µs at Long
    std::size_t N, Long;
    std::vector<std::pair<std::size_t, std::size_t>> Moved;  // (place, pass); every other place keeps its pass
  };
  const TCase Cases[] = {
      // Gaps 4 and 1; a stable sort would give 1 4 3 0 2 5.
      {"ties under gaps 4 and 1", {1, 3, 1, 2, 3, 1}, 6, 0, {{0, 4}, {1, 1}, {2, 3}, {3, 2}, {4, 0}, {5, 5}}},
      // Gap 701 swaps the first and the last; no later gap moves a pass.
      {"gap 701 once", {}, 702, 701, {{0, 701}, {701, 0}}},
      // Below 702 passes gap 701 is not used: 301 takes the long pass to 399, then 98, and 57, 23,
      // 10, 4 (twice) take it to the front, each move pushing the pass it passes on.
      {"no gap 701 below 702",
       {},
       701,
       700,
       {{0, 700}, {4, 0}, {8, 4}, {18, 8}, {41, 18}, {98, 41}, {399, 98}, {700, 399}}},
      // Gaps 701 (twice: to 875, then 174), 132, 23, 10, 4 (twice) and 1 move the long pass.
      {"every gap at 1577",
       {},
       1577,
       1576,
       {{0, 1576}, {1, 0}, {5, 1}, {9, 5}, {19, 9}, {42, 19}, {174, 42}, {875, 174}, {1576, 875}}},
  };
  for (const TCase& C : Cases) {
    std::vector<double> D = C.Durations;
    if (D.empty()) {
      D.assign(C.N, 1.0);
      D[C.Long] = 2.0;
    }
    TbufType Rec = UnsortedRecordOf(D);
    Rec.SortedPasses = Rec.Passes;
    ShellSortPasses(Rec);
    std::vector<std::size_t> Want(C.N);
    std::iota(Want.begin(), Want.end(), std::size_t{0});
    for (const auto& [Place, Pass] : C.Moved) Want[Place] = Pass;
    for (std::size_t I = 0; I < C.N; ++I)
      ASSERT_EQ(Rec.SortedPasses[I].Start, Rec.Passes[Want[I]].Start) << C.Name << ": place " << I;
  }
}

}  // namespace
