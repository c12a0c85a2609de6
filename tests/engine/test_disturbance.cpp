// Guards the measure of a disturbed stretch: a processor move, frequent preemption or a machine
// with more work than processors must count; an unknown reading must not.
#include <gtest/gtest.h>

#include "engine/Disturbance.h"

namespace {

struct TDisturbanceCase {
  const char* Name;
  TRunUsage Usage;
  bool Disturbed;
};

class DisturbedStretch : public ::testing::TestWithParam<TDisturbanceCase> {};

// One second of passes on a machine of 2 processors: up to 11 involuntary switches are quiet.
TEST_P(DisturbedStretch, ByMovesSwitchesAndLoad) {
  TbufType Rec;
  Rec.Passes = {{0.0, 1.0}, {999999.0, 1000000.0}};
  Rec.Usage = GetParam().Usage;
  EXPECT_EQ(Disturbed(Rec, 2), GetParam().Disturbed);
}

TRunUsage Usage(int64_t Involuntary, std::optional<int64_t> Migrations, std::optional<double> Load) {
  TRunUsage U;
  U.Measured = true;
  U.InvoluntarySwitches = Involuntary;
  U.Migrations = Migrations;
  U.LoadStart = Load;
  U.LoadEnd = Load;
  return U;
}

INSTANTIATE_TEST_SUITE_P(Cases, DisturbedStretch,
                         ::testing::Values(TDisturbanceCase{"Quiet", Usage(11, 0, 0.5), false},
                                           TDisturbanceCase{"Moved", Usage(0, 1, 0.5), true},
                                           TDisturbanceCase{"Preempted", Usage(12, 0, 0.5), true},
                                           TDisturbanceCase{"Loaded", Usage(0, 0, 2.0), true},
                                           TDisturbanceCase{"NothingKnown", Usage(0, std::nullopt, std::nullopt), false},
                                           TDisturbanceCase{"NotRun", TRunUsage{}, false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
