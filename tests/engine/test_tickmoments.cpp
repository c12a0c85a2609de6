// Guards the mean and the spread against rounding by chance: summed in doubles, a mean that lies
// exactly half-way (40,938.5 ns) came out a little above or below it depending on the order of the
// passes and the path that summed them, and its texts rounded one way in one place and the other
// way in another. The sum of squares outgrows 64 bits, which the exact sums must survive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FakeRunHost.h"
#include "Records.h"
#include "engine/Engine.h"
#include "engine/FloatText.h"
#include "engine/Statistics.h"
#include "engine/TickMoments.h"
#include "engine/stats/RunSummary.h"

namespace {

struct TMomentCase {
  const char* Name;
  std::vector<int64_t> Ticks;  // of a 1 GHz counter: nanoseconds
  const char* Mean3;           // the mean in µs with 3 decimals, rounded half away from zero
  const char* Mean2;           // and with 2, as the window shows it
  const char* StdDev3;
};

class TickMoments : public ::testing::TestWithParam<TMomentCase> {};

TEST_P(TickMoments, EveryPathGivesTheSameFigureAndHalfWayRoundsAwayFromZero) {
  const TMomentCase& C = GetParam();
  Engine = {};
  Engine.PerfFrequency = 1'000'000'000;
  std::vector<double> Us;
  for (const int64_t T : C.Ticks) Us.push_back(static_cast<double>(T) / 1000.0);
  // The window's statistics, the summary of the record, and the summary of the sorted durations
  // as a baseline's CSV gives them, in pass order and in reverse order.
  std::vector<double> Reversed(Us.rbegin(), Us.rend());
  for (const auto& Order : {Us, Reversed}) {
    TbufType Rec = velmora_test::RecordOf(Order);
    TFakeRunHost Host;
    ComputeStatistics(Host, Rec, Engine.PerfFrequency, Engine.DecimalSeparator);
    const TRunSummary S = SummarizeRecord(Rec, TStatusKind::DeviceCall);
    std::vector<double> Ascending = Order;
    std::sort(Ascending.begin(), Ascending.end());
    const TSummary FromCsv = SummarizeAscending(Ascending, 1'000'000'000);
    EXPECT_EQ(Rec.AvgTime, S.All.Mean);
    EXPECT_EQ(FromCsv.Mean, S.All.Mean);
    EXPECT_EQ(Rec.StdDev, S.All.StdDev);
    EXPECT_EQ(FromCsv.StdDev, S.All.StdDev);
    EXPECT_EQ(FixedText(Rec.AvgTime, 3, '.'), C.Mean3);
    EXPECT_EQ(FloatText(Rec.AvgTime, '.'), C.Mean2);
    EXPECT_EQ(FixedText(Rec.StdDev, 3, '.'), C.StdDev3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TickMoments,
    ::testing::Values(TMomentCase{"HalfANanosecond", {40938, 40939}, "40.939", "40.94", "0.001"},
                      TMomentCase{"HalfWayAtTheSecondDecimal", {40930, 40940}, "40.935", "40.94", "0.005"},
                      TMomentCase{"SpreadHalfWay", {0, 10}, "0.005", "0.01", "0.005"},
                      TMomentCase{"Thirds", {1, 1, 2}, "0.001", "0.00", "0.000"},
                      // Four passes of about 2^40 ns (18 minutes): squares of 2^80, beyond 64 bits.
                      TMomentCase{"SquaresBeyond64Bits",
                                  {1099511627776, 1099511627777, 1099511627778, 1099511627779},
                                  "1099511627.778",
                                  "1099511627.78",
                                  "0.001"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
