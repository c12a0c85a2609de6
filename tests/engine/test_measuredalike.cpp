// Guards the check of what two measurements share: a baseline of another benchmark, pass count,
// clock, machine or granted condition compared without a word.
#include <gtest/gtest.h>

#include "engine/stats/MeasuredAlike.h"

namespace {

// Builds one complete setup; each test compares a fresh copy against a copy with fields changed,
// so any difference found comes only from those changes.
TMeasureSetup Measured() {
  TMeasureSetup S;
  S.Benchmark = "DIO_ReadAll()";
  S.PassesPerRun = 20000;
  S.ClockSource = "CLOCK_MONOTONIC";
  S.TicksPerSecond = 1'000'000'000;
  S.Machine = "ci-1";
  S.CpuModel = "Some CPU";
  S.Conditions = {{"cpu", 1, true, ""}};
  return S;
}

// Keeps just the names of the differences, in the order SetupDifferences gives them, so a whole
// list can be checked in one comparison.
std::vector<std::string> Whats(const std::vector<TSetupDifference>& D) {
  std::vector<std::string> W;
  for (const TSetupDifference& X : D) W.push_back(X.What);
  return W;
}

TEST(MeasuredAlike, AlikeHasNoDifferences) { EXPECT_TRUE(SetupDifferences(Measured(), Measured()).empty()); }

TEST(MeasuredAlike, EveryDifferenceIsListedWithBothValues) {
  TMeasureSetup Then = Measured();
  Then.Benchmark = "NOP";
  Then.PassesPerRun = 1000;
  Then.TicksPerSecond = 10'000'000;
  Then.Machine = "laptop";
  Then.CpuModel = "Other CPU";
  Then.HighPriorityObtained = true;
  // The same request granted on one side and refused on the other differs, and a condition present
  // only on one side is set against "not asked for".
  Then.Conditions = {{"cpu", 1, false, "Invalid argument"}, {"mlock", std::nullopt, true, ""}};
  const auto D = SetupDifferences(Measured(), Then);
  EXPECT_EQ(Whats(D), (std::vector<std::string>{"benchmark", "passes per run", "clock ticks per second", "machine",
                                                "processor", "high priority granted", "cpu", "mlock"}));
  EXPECT_EQ(D[6].Now, "1, granted");
  EXPECT_EQ(D[6].Then, "1, refused");
  EXPECT_EQ(D[7].Now, "not asked for");
  EXPECT_EQ(D[7].Then, "asked for, granted");
}

// With false as the third argument, a changed benchmark name alone yields no difference.
TEST(MeasuredAlike, AnotherBenchmarkIsNoDifferenceWhereTheComparisonNamesIt) {
  TMeasureSetup Then = Measured();
  Then.Benchmark = "ZUK_DIO_ReadAll()";
  EXPECT_TRUE(SetupDifferences(Measured(), Then, false).empty());
}

}  // namespace
