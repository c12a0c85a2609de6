// Guards Ctrl-C: a run that goes on to its end, ends without saying how far it got, leaves a file
// (or a half-written one) behind, or ends with the status of a finished or failed run.
#include <gtest/gtest.h>

#include <regex>

#include "RunVelmora.h"

namespace {

using namespace velmora_test;

struct TInterruptCase {
  const char* Label;
  std::vector<std::string> Args;
};

class InterruptTest : public ::testing::TestWithParam<TInterruptCase> {};

TEST_P(InterruptTest, StopsSaysWhereAndWritesNothing) {
  TScratch Dir;
  std::filesystem::create_directory(Dir.Path() / "logs");
  std::vector<std::string> Args = GetParam().Args;
  Args.insert(Args.end(), {"--json", Dir / "run.json", "--csv", Dir / "run.csv", "--logs", Dir / "logs"});
  TRunSettings Settings;
  Settings.SignalWhen = "benchmark started";  // the result pane's line, said as the run begins
  const TRunResult Run = RunVelmora(Args, Settings);
  EXPECT_EQ(Run.Status, 130) << Run.Err;
  std::smatch Match;
  ASSERT_TRUE(
      std::regex_search(Run.Err, Match, std::regex("interrupted: The run was stopped after (\\d+) of 1000000 passes")))
      << Run.Err;
  EXPECT_LT(std::stoll(Match[1]), 1000000);
  // No export, no log, no temporary file.
  std::vector<std::string> Left;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
    if (Entry.is_regular_file()) Left.push_back(Entry.path().string());
  EXPECT_TRUE(Left.empty()) << Left.front();
}

// A million USB calls of 20 µs and more: twenty seconds at the least, stopped long before.
INSTANTIATE_TEST_SUITE_P(Runs, InterruptTest,
                         ::testing::Values(TInterruptCase{"OneRun", {"DIO_ReadAll()", "-n", "1000000"}},
                                           TInterruptCase{"ARepeatAtHighPriority",
                                                          {"DIO_ReadAll()", "-n", "1000000", "--repeat", "3",
                                                           "--high-priority", "--cpu", "0"}}),
                         [](const ::testing::TestParamInfo<TInterruptCase>& Info) {
                           return std::string(Info.param.Label);
                         });

}  // namespace
