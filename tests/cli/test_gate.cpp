// Guards the gate's text and its outcome: a spelling of a percentile or of its least change read
// as another one, a least change that is no percentage taken as one, and a change of exactly the
// least change that does not trip the gate.
#include <gtest/gtest.h>

#include "cli/Gate.h"
#include "engine/Error.h"

namespace {

struct TGateText {
  const char* Text;
  std::size_t Percentile;  // an index of SummaryPercentiles: 0 p0, 1 p50, 3 p99, 4 p99.9, 6 p100
  double MinChange;
};

class GateTextTest : public ::testing::TestWithParam<TGateText> {};

TEST_P(GateTextTest, ReadsThePercentileAndTheLeastChange) {
  const TGate Gate = ParseGate(GetParam().Text);
  EXPECT_EQ(Gate.Percentile, GetParam().Percentile);
  EXPECT_DOUBLE_EQ(Gate.MinChange, GetParam().MinChange);
  EXPECT_EQ(Gate.Text, GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(Spellings, GateTextTest,
                         ::testing::Values(TGateText{"p99", 3, 0.0}, TGateText{"P99.9:5%", 4, 0.05},
                                           TGateText{"p50:2.5%", 1, 0.025}, TGateText{"p99:0%", 3, 0.0},
                                           TGateText{"min", 0, 0.0}, TGateText{"MAX:10%", 6, 0.1},
                                           TGateText{"p100", 6, 0.0}));

class GateRefusalTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GateRefusalTest, IsRefused) { EXPECT_THROW(ParseGate(GetParam()), EVelmoraError); }

INSTANTIATE_TEST_SUITE_P(NoGates, GateRefusalTest,
                         ::testing::Values("p98", "", ":5%", "p99:", "p99:5", "p99:5%%", "p99:-5%", "p99:inf%",
                                           "p99:nan%", "p99:5 %"));

struct TOutcomeCase {
  const char* Label;
  TFinding Finding;
  double Ratio;
  TGateOutcome Outcome;
};

class GateOutcomeTest : public ::testing::TestWithParam<TOutcomeCase> {};

TEST_P(GateOutcomeTest, FollowsTheVerdictAndTheLeastChange) {
  TGate Gate;
  Gate.MinChange = 0.05;
  TComparisonRow Row;
  Row.Finding = GetParam().Finding;
  Row.Ratio = GetParam().Ratio;
  EXPECT_EQ(GateOutcome(Gate, Row), GetParam().Outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, GateOutcomeTest,
    ::testing::Values(TOutcomeCase{"SlowerByTheLeastChange", TFinding::Slower, 1.05, TGateOutcome::Tripped},
                      TOutcomeCase{"SlowerByLess", TFinding::Slower, 1.049, TGateOutcome::Passed},
                      TOutcomeCase{"Faster", TFinding::Faster, 0.5, TGateOutcome::Passed},
                      TOutcomeCase{"NoClearChange", TFinding::NoClearChange, 1.5, TGateOutcome::Passed},
                      TOutcomeCase{"CannotJudge", TFinding::CannotJudge, 1.5, TGateOutcome::CannotJudge}),
    [](const ::testing::TestParamInfo<TOutcomeCase>& Info) { return std::string(Info.param.Label); });

}  // namespace
