// Guards a call into the device library that crashes or never returns: without --isolate it takes
// velmora-run down or holds it for ever (two Ctrl-C ignored); with it, the passes before the call
// are lost, the run is not said to have ended early, or the exit status hides what happened.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "CliFiles.h"
#include "RunVelmora.h"
#include "common/FileBytes.h"

namespace {

using namespace velmora_test;

// The USB substitute whose DIO_ReadAll() misbehaves on the given call ("hang 50", "crash 500").
TRunSettings Faulty(const std::string& Fault) {
  TRunSettings Settings;
  Settings.Env = {std::string("LD_LIBRARY_PATH=") + VELMORA_SIM_DIR + "/faults:" + VELMORA_SIM_DIR,
                  "VELMORA_SIM_USB_FAULT=DIO_ReadAll " + Fault};
  return Settings;
}

struct TEarlyEndCase {
  const char* Label;
  const char* Fault;
  std::vector<std::string> Extra;
  const char* Said;  // what velmora-run says of the call
  int Measured;      // timed passes before it
};

class EarlyEndTest : public ::testing::TestWithParam<TEarlyEndCase> {};

TEST_P(EarlyEndTest, PassesBeforeItAreWrittenAsARunThatEndedEarly) {
  const TEarlyEndCase& Case = GetParam();
  TScratch Dir;
  std::vector<std::string> Args = {"DIO_ReadAll()",  "-n",    "1000",         "--isolate", "--json",
                                   Dir / "run.json", "--csv", Dir / "run.csv"};
  Args.insert(Args.end(), Case.Extra.begin(), Case.Extra.end());
  const TRunResult Run = RunVelmora(Args, Faulty(Case.Fault));
  EXPECT_EQ(Run.Status, 4) << Run.Err;
  EXPECT_NE(Run.Err.find(Case.Said), std::string::npos) << Run.Err;
  EXPECT_NE(Run.Err.find("the " + std::to_string(Case.Measured) +
                         " passes before it are measured and written as a run that ended early"),
            std::string::npos)
      << Run.Err;
  const nlohmann::json J = nlohmann::json::parse(FileText(Dir / "run.json"));
  EXPECT_EQ(J["passes"], Case.Measured);
  ASSERT_TRUE(J.contains("ended_early")) << J.dump();
  EXPECT_EQ(J["ended_early"]["passes_asked"], 1000);
  EXPECT_EQ(J["ended_early"]["passes_measured"], Case.Measured);
  EXPECT_NE(J["ended_early"]["reason"].get<std::string>().find(Case.Said), std::string::npos);
  const std::vector<TCsvRow> Rows = CsvRows(FileText(Dir / "run.csv"));
  ASSERT_EQ(Rows.size(), static_cast<std::size_t>(Case.Measured));
  for (const TCsvRow& Row : Rows) {
    EXPECT_GT(Row.DurationNs, 0);  // every pass kept was timed, none is a zeroed slot
    EXPECT_EQ(Row.Status, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, EarlyEndTest,
    ::testing::Values(
        TEarlyEndCase{"Crash", "crash 500", {}, "DIO_ReadAll() crashed on pass 500: segmentation fault", 499},
        TEarlyEndCase{"Abort", "abort 20", {}, "DIO_ReadAll() crashed on pass 20: aborted", 19},
        TEarlyEndCase{
            "Hang", "hang 50", {"--pass-timeout", "0.5"}, "DIO_ReadAll() pass 50 did not return within 0.5 s", 49},
        // The warm-up's calls come first: the 13th call is the 3rd timed pass.
        TEarlyEndCase{"HangAfterWarmup",
                      "hang 13",
                      {"--pass-timeout", "0.2", "--warmup", "10"},
                      "DIO_ReadAll() pass 3 did not return within 0.2 s",
                      2}),
    [](const ::testing::TestParamInfo<TEarlyEndCase>& Info) { return std::string(Info.param.Label); });

// Each repeat's child starts from the library as velmora-run left it, so the call crashes in every
// repeat: the first one that ends early is the last, and the result is that one run.
TEST(Isolate, RepeatsStopAtTheRepeatThatEndedEarly) {
  TScratch Dir;
  const TRunResult Run =
      RunVelmora({"DIO_ReadAll()", "-n", "100", "--repeat", "3", "--isolate", "--quiet", "--json", Dir / "run.json"},
                 Faulty("crash 50"));
  EXPECT_EQ(Run.Status, 4) << Run.Err;
  const nlohmann::json J = nlohmann::json::parse(FileText(Dir / "run.json"));
  EXPECT_FALSE(J.contains("repeats")) << J.dump();
  EXPECT_EQ(J["passes"], 49);
  EXPECT_EQ(J["ended_early"]["passes_measured"], 49);
}

// Nothing measured: a message and status 4, no file.
TEST(Isolate, ACrashOnTheFirstPassWritesNothing) {
  TScratch Dir;
  const TRunResult Run =
      RunVelmora({"DIO_ReadAll()", "-n", "100", "--isolate", "--json", Dir / "run.json"}, Faulty("crash 1"));
  EXPECT_EQ(Run.Status, 4) << Run.Err;
  EXPECT_NE(Run.Err.find("DIO_ReadAll() crashed on pass 1: segmentation fault; no timed pass had returned"),
            std::string::npos)
      << Run.Err;
  EXPECT_FALSE(std::filesystem::exists(Dir / "run.json"));
}

// A healthy run isolated is a run like any other: every pass, no early end, status 0.
TEST(Isolate, AHealthyRunIsWhole) {
  TScratch Dir;
  const TRunResult Run = RunVelmora({"DIO_ReadAll()", "-n", "300", "--isolate", "--pass-timeout", "5", "--quiet",
                                     "--json", Dir / "run.json", "--csv", Dir / "run.csv"});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  const nlohmann::json J = nlohmann::json::parse(FileText(Dir / "run.json"));
  EXPECT_EQ(J["passes"], 300);
  EXPECT_FALSE(J.contains("ended_early"));
  EXPECT_EQ(CsvRows(FileText(Dir / "run.csv")).size(), 300u);
}

// Without a time limit, a pass that never returns: the first Ctrl-C says which pass waits and for
// how long, the second ends velmora-run at once (its isolated child with it, or the test would
// wait for the child's hold on standard error for ever).
class StuckPassTest : public ::testing::TestWithParam<bool> {};

TEST_P(StuckPassTest, SecondInterruptEndsAtOnce) {
  TScratch Dir;
  std::vector<std::string> Args = {"DIO_ReadAll()", "-n", "100", "--json", Dir / "run.json"};
  if (GetParam()) Args.push_back("--isolate");
  TRunSettings Settings = Faulty("hang 3");
  Settings.SignalWhen = "benchmark started";
  Settings.SignalDelayMs = 1000;  // long after pass 3 began: two passes take 80 µs
  Settings.SignalAgainWhen = "press Ctrl-C again";
  const TRunResult Run = RunVelmora(Args, Settings);
  EXPECT_EQ(Run.Status, 130) << Run.Err;
  EXPECT_TRUE(std::regex_search(
      Run.Err, std::regex("DIO_ReadAll\\(\\) pass 3 has waited \\d+\\.\\d\\d s to return; press Ctrl-C again")))
      << Run.Err;
  EXPECT_TRUE(std::regex_search(Run.Err, std::regex("interrupted: DIO_ReadAll\\(\\) pass 3 has waited \\d+\\.\\d\\d s "
                                                    "and never returned; velmora-run ended at once, nothing written")))
      << Run.Err;
  EXPECT_FALSE(std::filesystem::exists(Dir / "run.json"));
}

INSTANTIATE_TEST_SUITE_P(InProcessAndIsolated, StuckPassTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                           return std::string(Info.param ? "Isolated" : "InProcess");
                         });

}  // namespace
