// Guards the measure of a disturbed stretch: a processor move, frequent preemption or a machine
// with more work than processors must count; an unknown reading must not.
#include <gtest/gtest.h>

#include "engine/Disturbance.h"
#include "engine/DisturbanceReadings.h"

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
                                           TDisturbanceCase{"NothingKnown", Usage(0, std::nullopt, std::nullopt),
                                                            false},
                                           TDisturbanceCase{"NotRun", TRunUsage{}, false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace

namespace {

// The readings of a single run, as a repeat carries them, with the same rule's verdict: a run said
// to be quiet while it moved, or readings the system never gave shown as zeros.
TEST(DisturbanceReadings, SayTheReadingsAndTheSameVerdict) {
  TbufType Rec;
  Rec.Passes = {{0.0, 1.0}, {369999.0, 370000.0}};
  struct TCase {
    TRunUsage Usage;
    char Separator;
    const char* Text;
  };
  TRunUsage Busy = Usage(112, 4, 5.6);
  Busy.LoadEnd = 5.4;
  TRunUsage Unknown = Usage(0, std::nullopt, std::nullopt);
  Unknown.CountsKnown = false;
  const TCase Cases[] = {
      {Busy, ',',
       "Disturbed: yes (moved to another processor 4 times; 112 involuntary context switches in 0,370 s, more than "
       "10 a second; load 5,60 at the start and 5,40 at the end, of 2 processors)"},
      {Usage(3, 0, 0.25), '.',
       "Disturbed: no (no move to another processor; 3 involuntary context switches in 0.370 s; load 0.25 at the "
       "start and 0.25 at the end, of 2 processors)"},
      {Usage(0, 1, 0.1), '.',
       "Disturbed: yes (moved to another processor 1 time; 0 involuntary context switches in 0.370 s; load 0.10 at "
       "the start and 0.10 at the end, of 2 processors)"},
      {Unknown, '.',
       "Disturbed: no (moves to another processor not told by this system; involuntary context switches not told "
       "by this system; load not told by this system)"},
      {TRunUsage{}, '.', "Disturbed: not measured for this run"},
  };
  for (const TCase& C : Cases) {
    Rec.Usage = C.Usage;
    EXPECT_EQ(DisturbanceReadings(Rec, 2, C.Separator), C.Text);
  }
}

}  // namespace
