// Guards the conditions the window does not offer: a refused processor, real-time priority or
// memory lock reported as granted (or not reported at all), a refusal that stops the run instead
// of leaving it measured, and a warm-up whose passes creep into the figures. Each case runs as
// root and again as an unprivileged user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>

#include "RunVelmora.h"
#include "common/ChildRun.h"
#include "common/FileBytes.h"

namespace {

using namespace velmora_test;

struct TConditionCase {
  const char* Label;
  std::vector<std::string> Args;
  const char* Key;  // in the export's "conditions"; "" for the high priority of "options"
  bool GrantedToRoot;
  bool GrantedToUser;
};

class ConditionTest : public ::testing::TestWithParam<TConditionCase> {
 protected:
  // Arrays of 300,000 passes (10 MB) outgrow the locked memory an ordinary user may have.
  static constexpr int Passes = 300000;

  void Check(bool Privileged) {
    const TConditionCase& C = GetParam();
    TScratch Dir;
    std::vector<std::string> Args = {"NOP", "-n", std::to_string(Passes), "--quiet", "--json", Dir / "run.json"};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    const TRunResult Run = RunVelmora(Args);
    const bool Granted = Privileged ? C.GrantedToRoot : C.GrantedToUser;
    // Refused or not, the run took place and was measured.
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    const nlohmann::json J = nlohmann::json::parse(FileText(Dir / "run.json"));
    EXPECT_EQ(J["passes"], Passes);
    EXPECT_EQ(Run.Err.find("refused by the system: ") != std::string::npos, !Granted) << Run.Err;
    if (std::string(C.Key).empty()) {
      EXPECT_TRUE(J["options"]["high_priority_requested"]);
      EXPECT_EQ(J["options"]["high_priority_obtained"], Granted);
      return;
    }
    const nlohmann::json& Condition = J["conditions"][C.Key];
    EXPECT_EQ(Condition["granted"], Granted) << Condition.dump();
    EXPECT_EQ(Condition["refusal"].is_null(), Granted) << Condition.dump();
    if (std::string(C.Key) == "cpu" && Granted) {
      EXPECT_EQ(J["run"]["cpu_first"], Condition["requested"]);
      EXPECT_EQ(J["run"]["cpu_last"], Condition["requested"]);
    }
  }
};

TEST_P(ConditionTest, IsRecordedAsTheSystemGrantedIt) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer replaces mlockall with a call that does nothing and always succeeds.
  if (std::string(GetParam().Label) == "MemoryLock") GTEST_SKIP() << "mlockall is a no-op under AddressSanitizer";
#endif
  if (InChildRun()) {
    ASSERT_NE(geteuid(), 0u);
    Check(false);
    return;
  }
  if (geteuid() != 0) GTEST_SKIP() << "the privileged half and the switch to another user need root";
  Check(true);
  const TChildRun Child =
      RunThisTestInChild({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=-all"}, {});
  if (!Child.Started) GTEST_SKIP() << "cannot run as an unprivileged user: " << Child.Output;
  EXPECT_TRUE(Child.Passed()) << Child.Output;
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, ConditionTest,
    ::testing::Values(TConditionCase{"ProcessorZero", {"--cpu", "0"}, "cpu", true, true},
                      TConditionCase{"ProcessorNotThere", {"--cpu", "1000"}, "cpu", false, false},
                      TConditionCase{"Fifo", {"--fifo", "10"}, "fifo_priority", true, false},
                      TConditionCase{"MemoryLock", {"--mlock"}, "mlock", true, false},
                      TConditionCase{"HighPriority", {"--high-priority"}, "", true, false},
                      TConditionCase{
                          "AllAtOnce", {"--cpu", "0", "--fifo", "5", "--mlock"}, "fifo_priority", true, false}),
    [](const ::testing::TestParamInfo<TConditionCase>& Info) { return std::string(Info.param.Label); });

// Warm-up passes run and are reported, and no figure counts them.
TEST(Warmup, PassesAreReportedAndLeftOutOfEveryFigure) {
  TScratch Dir;
  const TRunResult Run =
      RunVelmora({"DIO_ReadAll()", "-n", "50", "--warmup", "20", "--json", Dir / "run.json", "--csv", Dir / "run.csv"});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  const nlohmann::json J = nlohmann::json::parse(FileText(Dir / "run.json"));
  EXPECT_EQ(J["passes"], 50);
  EXPECT_EQ(J["conditions"]["warmup_passes"]["requested"], 20);
  EXPECT_TRUE(J["conditions"]["warmup_passes"]["granted"]);
  const std::string Csv = FileText(Dir / "run.csv");
  EXPECT_EQ(std::count(Csv.begin(), Csv.end(), '\n'), 51);
  EXPECT_NE(Run.Out.find("warm-up: 20 passes run first, left out of every figure"), std::string::npos) << Run.Out;
}

}  // namespace
