// Guards the verdict on repeats: a repeated run judged against a single baseline run, ties broken by
// the dust of sub-nanosecond rounding, and a verdict on sizes that cannot reach p < 0.05.
#include <gtest/gtest.h>

#include <vector>

#include "engine/stats/RepeatComparison.h"

namespace {

constexpr int64_t Ns = 1'000'000'000;

TEST(RepeatComparison, ManyRepeatsAgainstOneRunAreNotJudged) {
  const std::vector<double> Now(40, 60.0);
  const TComparisonRow Row = JudgeRepeats(9900, Now, Ns, {50.0}, Ns);
  EXPECT_EQ(Row.Finding, TFinding::CannotJudge);
  EXPECT_FALSE(Row.P);
  EXPECT_EQ(FindingText(Row),
            "cannot judge: repeats on both sides (40 against 1): one run holds no spread between runs");
}

TEST(RepeatComparison, ValuesAreComparedInWholeNanoseconds) {
  // 31 ns four times, but the µs doubles differ in their last bits; 31, 40, 40, 31 on the other side.
  const std::vector<double> Now = {0.031000000001, 0.030999999999, 0.031000000002, 0.030999999998};
  const std::vector<double> Then = {0.031, 0.040, 0.040, 0.031};
  const TComparisonRow Row = JudgeRepeats(9900, Now, Ns, Then, Ns);
  ASSERT_TRUE(Row.P);
  EXPECT_NEAR(*Row.P, 0.4286, 0.0001);
}

TEST(RepeatComparison, SizesThatCannotReachFivePercentSayWhatTheyNeed) {
  const TComparisonRow Row = JudgeRepeats(5000, {1.0, 1.1, 1.2}, Ns, {2.0, 2.1, 2.2}, Ns);
  EXPECT_EQ(FindingText(Row), "cannot judge: 5 repeats against the baseline's 3");
}

struct TVerdictCase {
  const char* Name;
  double Scale;  // each baseline repeat times this
  TFinding Finding;
};

class RepeatVerdicts : public testing::TestWithParam<TVerdictCase> {};

// Eight repeats a side: a verdict needs p < 0.05 and a change of at least the least change.
TEST_P(RepeatVerdicts, FollowTheChangeOfEveryRepeat) {
  const std::vector<double> Then = {53.7, 54.0, 54.4, 54.9, 55.3, 55.8, 56.2, 56.9};
  std::vector<double> Now(Then);
  for (double& V : Now) V *= GetParam().Scale;
  const TComparisonRow Row = JudgeRepeats(9000, Now, Ns, Then, Ns);
  EXPECT_EQ(Row.Finding, GetParam().Finding) << FindingText(Row);
  if (GetParam().Finding != TFinding::NoClearChange) {
    ASSERT_TRUE(Row.P);
    EXPECT_LT(*Row.P, 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, RepeatVerdicts,
                         testing::Values(TVerdictCase{"EightPercentSlower", 1.08, TFinding::Slower},
                                         TVerdictCase{"TenPercentFaster", 0.9, TFinding::Faster},
                                         TVerdictCase{"Same", 1.0, TFinding::NoClearChange}),
                         [](const testing::TestParamInfo<TVerdictCase>& Info) { return Info.param.Name; });

TEST(RepeatComparison, SeparatedRepeatsAreSlowerByAtLeastTheLeastChange) {
  const std::vector<double> Then = {40.0, 40.1, 40.2, 40.3, 40.4};
  EXPECT_EQ(JudgeRepeats(5000, {42.0, 42.1, 42.2, 42.3, 42.4}, Ns, Then, Ns).Finding, TFinding::Slower);
  // Wholly above, but 350 ns (0.87 %) is below the least change of 402 ns.
  EXPECT_EQ(JudgeRepeats(5000, {40.45, 40.5, 40.55, 40.6, 40.65}, Ns, Then, Ns).Finding, TFinding::NoClearChange);
  // 39 repeats against 2: the smallest p is 2 / C(41, 2) = 0.0024, so the sizes allow a verdict.
  EXPECT_NE(JudgeRepeats(5000, std::vector<double>(39, 42.0), Ns, {40.0, 40.1}, Ns).Finding, TFinding::CannotJudge);
}

}  // namespace
