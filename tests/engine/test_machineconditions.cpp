// Guards the machine's conditions of a run's processor as the export and the measured-alike check
// take them, and the warnings: a warning for a condition that adds no noise (performance, or a
// clock source other than tsc on a machine without a TSC), or none where one is due.
#include <gtest/gtest.h>

#include "engine/Conditions.h"
#include "engine/MachineConditions.h"
#include "engine/stats/MeasuredAlike.h"

namespace {

platform::TProcessorConditions Quiet() {
  platform::TProcessorConditions P;
  P.Cpu = 1;
  P.Governor = "performance";
  P.MinKHz = 800000;
  P.MaxKHz = 3600000;
  P.Turbo = false;
  P.SiblingsOnline = std::vector<int>{};
  P.Isolated = true;
  P.NohzFull = true;
  P.ClockSource = "tsc";
  P.TscAvailable = true;
  return P;
}

TEST(MachineConditions, EveryReadingAsAConditionWithItsValue) {
  std::vector<std::string> Lines;
  for (const TRunCondition& C : MachineConditions(Quiet())) Lines.push_back(ConditionText(C));
  EXPECT_EQ(Lines, (std::vector<std::string>{"cpu_governor: performance", "cpu_frequency_khz: 800000 to 3600000",
                                             "cpu_turbo: off", "cpu_smt_siblings_online: none",
                                             "cpu_isolated: isolcpus and nohz_full", "clock_source: tsc"}));
  platform::TProcessorConditions Busy = Quiet();
  Busy.SiblingsOnline = std::vector<int>{5};
  Busy.NohzFull = false;
  Busy.MaxKHz.reset();
  Lines.clear();
  for (const TRunCondition& C : MachineConditions(Busy)) Lines.push_back(ConditionText(C));
  EXPECT_EQ(Lines,
            (std::vector<std::string>{"cpu_governor: performance", "cpu_turbo: off", "cpu_smt_siblings_online: 5",
                                      "cpu_isolated: isolcpus", "clock_source: tsc"}));
  EXPECT_TRUE(MachineConditions(platform::TProcessorConditions{}).empty());
}

TEST(MachineConditions, WarnsOnlyOfWhatAddsNoise) {
  EXPECT_TRUE(MachineWarnings(Quiet()).empty());
  platform::TProcessorConditions P = Quiet();
  P.Governor = "ondemand";
  P.ClockSource = "hpet";
  const std::vector<std::string> Both = MachineWarnings(P);
  ASSERT_EQ(Both.size(), 2u);
  EXPECT_EQ(Both[0].rfind("warning: the frequency governor of processor 1 is ondemand, not performance", 0), 0u);
  EXPECT_EQ(Both[1].rfind("warning: the clock source is hpet, not tsc", 0), 0u);
  P.TscAvailable = false;  // a virtual machine's kvm-clock, with no TSC to choose
  EXPECT_EQ(MachineWarnings(P).size(), 1u);
  P.Governor.reset();
  EXPECT_TRUE(MachineWarnings(P).empty());
}

TEST(MachineConditions, TwoRunsUnderOtherGovernorsWereMeasuredDifferently) {
  TMeasureSetup Now, Then;
  Now.Conditions = MachineConditions(Quiet());
  platform::TProcessorConditions Other = Quiet();
  Other.Governor = "powersave";
  Then.Conditions = MachineConditions(Other);
  const std::vector<TSetupDifference> D = SetupDifferences(Now, Then);
  ASSERT_EQ(D.size(), 1u);
  EXPECT_EQ(D[0].What, "cpu_governor");
  EXPECT_EQ(D[0].Now, "performance");
  EXPECT_EQ(D[0].Then, "powersave");
  // A side that does not state them (an export written before they were read) is not unlike.
  Then.Conditions.clear();
  EXPECT_TRUE(SetupDifferences(Now, Then).empty());
  EXPECT_TRUE(SetupDifferences(Then, Now).empty());
}

}  // namespace
