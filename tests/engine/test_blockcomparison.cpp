// Guards the paired verdict over interleaved blocks: a sign test that says "slower" without a split
// uneven enough, a verdict on blocks too short or too few, a change below the least change or one
// tick, and an interval of the ratio that is not the sign test's own.
#include <gtest/gtest.h>

#include <vector>

#include "engine/stats/BlockComparison.h"
#include "engine/stats/SignTest.h"

namespace {

std::vector<TBlockPair> Pairs(const std::vector<std::pair<int64_t, int64_t>>& Values, int64_t Passes = 1000) {
  std::vector<TBlockPair> P;
  for (const auto& [Now, Then] : Values) P.push_back({Now, Then, Passes});
  return P;
}

TEST(SignTest, ExactTwoSidedProbabilities) {
  EXPECT_DOUBLE_EQ(SignTestP(6, 0), 2.0 / 64.0);
  EXPECT_DOUBLE_EQ(SignTestP(0, 6), 2.0 / 64.0);
  EXPECT_DOUBLE_EQ(SignTestP(5, 0), 2.0 / 32.0);
  EXPECT_NEAR(SignTestP(8, 1), 2.0 * 10.0 / 512.0, 1e-12);
  EXPECT_DOUBLE_EQ(SignTestP(3, 3), 1.0);
  EXPECT_DOUBLE_EQ(SignTestP(0, 0), 1.0);
  EXPECT_EQ(PairsNeeded(), 6);
}

TEST(SignTest, MedianRatioRanksAreTheBinomialOrderStatistics) {
  EXPECT_EQ(MedianRatioRanks(5).Low, 0);  // 1/32 > 2.5 %: open
  EXPECT_EQ(MedianRatioRanks(5).High, 6);
  EXPECT_EQ(MedianRatioRanks(6).Low, 1);
  EXPECT_EQ(MedianRatioRanks(6).High, 6);
  EXPECT_EQ(MedianRatioRanks(9).Low, 2);  // P(B <= 1) = 10/512 <= 2.5 %
  EXPECT_EQ(MedianRatioRanks(9).High, 8);
}

struct TBlockCase {
  const char* Name;
  std::vector<std::pair<int64_t, int64_t>> Values;
  TFinding Finding;
};

class BlockVerdict : public ::testing::TestWithParam<TBlockCase> {};

TEST_P(BlockVerdict, FollowsTheSignTestAndTheLeastChange) {
  const TComparisonRow Row = JudgeBlocks(5000, Pairs(GetParam().Values), 1'000'000'000);
  EXPECT_EQ(Row.Finding, GetParam().Finding) << FindingText(Row) << " " << Row.Test;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockVerdict,
    ::testing::Values(
        TBlockCase{
            "AllSlower", {{105, 100}, {106, 100}, {104, 100}, {105, 100}, {107, 100}, {105, 100}}, TFinding::Slower},
        TBlockCase{"AllFaster", {{95, 100}, {94, 100}, {96, 100}, {95, 100}, {93, 100}, {95, 100}}, TFinding::Faster},
        // Five of six one way: p = 0.22.
        TBlockCase{"FiveOfSix",
                   {{105, 100}, {106, 100}, {104, 100}, {105, 100}, {107, 100}, {95, 100}},
                   TFinding::NoClearChange},
        // Every pair slower, but by less than 1 %.
        TBlockCase{"BelowTheLeastChange",
                   {{1005, 1000}, {1006, 1000}, {1004, 1000}, {1005, 1000}, {1007, 1000}, {1005, 1000}},
                   TFinding::NoClearChange},
        TBlockCase{"TooFewPairs", {{105, 100}, {106, 100}, {104, 100}, {105, 100}, {107, 100}}, TFinding::CannotJudge},
        // Equal pairs leave the sign test: 6 slower and 3 equal still judge.
        TBlockCase{"TiesLeftOut",
                   {{105, 100},
                    {106, 100},
                    {104, 100},
                    {105, 100},
                    {107, 100},
                    {105, 100},
                    {100, 100},
                    {100, 100},
                    {100, 100}},
                   TFinding::Slower}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// 31 against 30 ns is 3 %, but one tick of a 10 MHz counter is 100 ns.
TEST(BlockComparison, LeastChangeIsAtLeastOneTick) {
  const auto P = Pairs({{31, 30}, {31, 30}, {31, 30}, {31, 30}, {31, 30}, {31, 30}});
  EXPECT_EQ(JudgeBlocks(5000, P, 1'000'000'000).Finding, TFinding::Slower);
  const TComparisonRow TenMHz = JudgeBlocks(5000, P, 10'000'000);
  EXPECT_EQ(TenMHz.LeastChangeNs, 100);
  EXPECT_EQ(TenMHz.Finding, TFinding::NoClearChange);
}

TEST(BlockComparison, RatioAndItsIntervalComeFromThePairs) {
  const TComparisonRow Row =
      JudgeBlocks(9900, Pairs({{110, 100}, {102, 100}, {120, 100}, {104, 100}, {106, 100}, {108, 100}}), 1'000'000'000);
  ASSERT_TRUE(Row.Ratio && Row.RatioLow && Row.RatioHigh);
  EXPECT_DOUBLE_EQ(*Row.Ratio, 1.07);
  EXPECT_DOUBLE_EQ(*Row.RatioLow, 1.02);
  EXPECT_DOUBLE_EQ(*Row.RatioHigh, 1.20);
  EXPECT_EQ(*Row.NowNs, 107);
  EXPECT_EQ(*Row.ThenNs, 100);
  ASSERT_TRUE(Row.P);
  EXPECT_DOUBLE_EQ(*Row.P, 2.0 / 64.0);
}

TEST(BlockComparison, BlocksTooShortForThePercentileSaySoAndHowLong) {
  EXPECT_EQ(BlockPassesToHold(0), 1);
  EXPECT_EQ(BlockPassesToHold(5000), 20);
  EXPECT_EQ(BlockPassesToHold(9900), 1000);
  EXPECT_EQ(BlockPassesToHold(9990), 10000);
  EXPECT_EQ(BlockPassesToHold(10000), 1);
  const auto Short = Pairs({{105, 100}, {106, 100}, {104, 100}, {105, 100}, {107, 100}, {105, 100}}, 999);
  const TComparisonRow Row = JudgeBlocks(9900, Short, 1'000'000'000);
  EXPECT_EQ(Row.Finding, TFinding::CannotJudge);
  EXPECT_EQ(FindingText(Row), "cannot judge: blocks of at least 1000 passes to hold the percentile");
  const TComparisonRow Few = JudgeBlocks(5000, Pairs({{105, 100}, {106, 100}}), 1'000'000'000);
  EXPECT_EQ(FindingText(Few), "cannot judge: 6 block pairs of at least 20 passes, has 2");
}

TEST(ComparisonRecord, PIsNeverWrittenAsZero) {
  EXPECT_EQ(PText(0.0000108, '.'), "p < 0.0001");
  EXPECT_EQ(PText(0.03125, '.'), "p = 0.0313");
  EXPECT_EQ(PText(0.03125, ','), "p = 0,0313");
  EXPECT_EQ(PText(std::nullopt, ','), "-");
  EXPECT_EQ(LeastChangeNs(30, 1'000'000'000), 1);
  EXPECT_EQ(LeastChangeNs(40'095, 1'000'000'000), 401);
  EXPECT_EQ(LeastChangeNs(30, 3'579'545), 280);  // one tick of a 3.58 MHz counter, rounded up
}

}  // namespace
