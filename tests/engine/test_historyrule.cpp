// Guards the history rule: a verdict before there are 19 earlier sessions, "slower" for a value
// inside the earlier spread or above it by less than the least change, and sessions beyond the
// last 19 still counted.
#include <gtest/gtest.h>

#include <vector>

#include "engine/stats/HistoryRule.h"

namespace {

std::vector<int64_t> Sessions(int Count, int64_t From = 1000) {
  std::vector<int64_t> V;
  for (int I = 0; I < Count; ++I) V.push_back(From + I);  // 1000 .. 1000 + Count - 1
  return V;
}

struct THistoryCase {
  const char* Name;
  int64_t Today;
  int Earlier;
  TFinding Finding;
};

class History : public ::testing::TestWithParam<THistoryCase> {};

TEST_P(History, AboveOrBelowEveryEarlierSessionByTheLeastChange) {
  const THistoryCase& C = GetParam();
  EXPECT_EQ(JudgeHistory(5000, C.Today, Sessions(C.Earlier), 1'000'000'000).Finding, C.Finding);
}

// The last 19 of 1000 .. 1000 + n - 1; their median 1009 (n = 19) gives a least change of 11 ns.
INSTANTIATE_TEST_SUITE_P(Cases, History,
                         ::testing::Values(THistoryCase{"WellAbove", 1040, 19, TFinding::Slower},
                                           THistoryCase{"AboveByLessThanTheLeastChange", 1025, 19,
                                                        TFinding::NoClearChange},
                                           THistoryCase{"Inside", 1010, 19, TFinding::NoClearChange},
                                           THistoryCase{"WellBelow", 980, 19, TFinding::Faster},
                                           THistoryCase{"EighteenSessions", 2000, 18, TFinding::CannotJudge},
                                           // Only the last 19 count: 1030 .. 1048 after 49 sessions.
                                           THistoryCase{"OlderSessionsLeftOut", 1030, 49, TFinding::NoClearChange}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(HistoryRule, SaysWhatItHasAndNeedsAndItsRank) {
  const TComparisonRow Few = JudgeHistory(9900, 2000, Sessions(7), 1'000'000'000);
  EXPECT_EQ(FindingText(Few), "cannot judge: 19 earlier sessions measured alike, has 7");
  const TComparisonRow Top = JudgeHistory(9900, 2000, Sessions(19), 1'000'000'000);
  ASSERT_TRUE(Top.P);
  EXPECT_DOUBLE_EQ(*Top.P, 1.0 / 20.0);
  const TComparisonRow Middle = JudgeHistory(9900, 1015, Sessions(19), 1'000'000'000);
  EXPECT_DOUBLE_EQ(*Middle.P, 5.0 / 20.0);  // 1015 .. 1018 lie at or above it
}

}  // namespace
