// Guards velmora-run's figures against the passes it wrote: a percentile, mean or count that is not
// what the CSV's own durations give, logs that differ from the window's for the same passes, a
// table that reads wrong in a comma locale, and a default count that is not the window's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "CliFiles.h"
#include "RunVelmora.h"
#include "common/CommaLocale.h"
#include "common/FileBytes.h"
#include "engine/Engine.h"
#include "engine/files/LogFiles.h"

namespace {

using namespace velmora_test;
using TJson = nlohmann::json;

struct TMeasureCase {
  const char* Label;
  const char* Typed;  // the benchmark as a user types it
  const char* Benchmark;
  int Passes;
  bool Comma;  // run in a real comma-decimal locale
};

class MeasureTest : public ::testing::TestWithParam<TMeasureCase> {};

// Microseconds with three decimals from whole nanoseconds, with the separator.
std::string UsText(int64_t Ns, char Separator) {
  std::string Fraction = std::to_string(Ns % 1000);
  Fraction.insert(0, 3 - Fraction.size(), '0');
  return std::to_string(Ns / 1000) + Separator + Fraction;
}

TEST_P(MeasureTest, FiguresFilesAndLogsFollowFromThePasses) {
  const TMeasureCase& C = GetParam();
  std::vector<std::string> Env;
  char Separator = '.';
  if (C.Comma) {
    std::string Why;
    const std::string Folder = CommaLocaleFolder(Why);
    if (Folder.empty()) GTEST_SKIP() << Why;
    Env = {"LOCPATH=" + Folder, std::string("LC_ALL=") + CommaLocaleName};
    Separator = ',';
  } else {
    Env = {"LC_ALL=C"};
  }
  TScratch Dir;
  std::filesystem::create_directory(Dir.Path() / "logs");
  TRunSettings Settings;
  Settings.Env = Env;
  const TRunResult Run = RunVelmora({C.Typed, "-n", std::to_string(C.Passes), "--json", Dir / "run.json", "--csv",
                                     Dir / "run.csv", "--logs", Dir / "logs"},
                                    Settings);
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  // The run says where each file went, the logs named by the clock included.
  for (const char* Name : {"run.csv", "run.json", "logs/Velmora_"})
    EXPECT_NE(Run.Err.find("velmora-run: wrote " + (Dir.Path() / Name).string()), std::string::npos) << Run.Err;

  std::string Header;
  const std::vector<TCsvRow> Rows = CsvRows(FileText(Dir / "run.csv"), &Header);
  EXPECT_EQ(Header, "pass,start_us,end_us,duration_ns,status");
  ASSERT_EQ(Rows.size(), static_cast<std::size_t>(C.Passes));
  std::vector<int64_t> Ns;
  int64_t Failed = 0;
  double Sum = 0;
  for (std::size_t I = 0; I < Rows.size(); ++I) {
    EXPECT_EQ(Rows[I].Pass, static_cast<int64_t>(I));
    Ns.push_back(Rows[I].DurationNs);
    Sum += static_cast<double>(Rows[I].DurationNs);
    Failed += Rows[I].Status != 0 ? 1 : 0;
  }
  std::sort(Ns.begin(), Ns.end());
  const double Mean = Sum / static_cast<double>(Ns.size());
  double Squares = 0;
  for (const int64_t D : Ns) Squares += (static_cast<double>(D) - Mean) * (static_cast<double>(D) - Mean);

  const TJson J = TJson::parse(FileText(Dir / "run.json"));
  EXPECT_EQ(J["benchmark"], C.Benchmark);
  EXPECT_EQ(J["passes"], C.Passes);
  EXPECT_EQ(J["failed_passes"], Failed);
  EXPECT_EQ(J["statuses"]["0"], C.Passes - Failed);
  const std::pair<const char*, double> Percentiles[] = {{"0", 0},       {"50", 50},       {"90", 90},  {"99", 99},
                                                        {"99.9", 99.9}, {"99.99", 99.99}, {"100", 100}};
  for (const auto& [Key, P] : Percentiles) EXPECT_EQ(J["percentiles_ns"][Key], NearestRankValue(Ns, P)) << Key;
  EXPECT_NEAR(J["mean_ns"].get<double>(), Mean, 0.002);
  EXPECT_NEAR(J["stddev_ns"].get<double>(), std::sqrt(Squares / static_cast<double>(Ns.size())), 0.002);

  // The table gives the same figures, in the user's notation.
  const std::string P999 = UsText(NearestRankValue(Ns, 99.9), Separator);
  EXPECT_NE(Run.Out.find("p99.9"), std::string::npos) << Run.Out;
  EXPECT_NE(Run.Out.find(" " + P999), std::string::npos) << P999 << "\n" << Run.Out;
  EXPECT_NE(Run.Out.find("status 0: " + std::to_string(C.Passes - Failed) + " passes (success)"), std::string::npos)
      << Run.Out;
  // A single run says what the machine did meanwhile, as a repeat does.
  EXPECT_NE(Run.Out.find("  disturbed: "), std::string::npos) << Run.Out;
  EXPECT_NE(Run.Out.find("involuntary context switches in "), std::string::npos) << Run.Out;

  // The window's logs of a record holding the same passes, written by its own routine.
  Engine = {};
  CalibrateCounter();
  Engine.DecimalSeparator = Separator;
  TbufType Rec;
  for (const TCsvRow& Row : Rows)
    Rec.Passes.push_back({std::strtod(Row.StartUs.c_str(), nullptr), std::strtod(Row.EndUs.c_str(), nullptr)});
  Rec.SortedPasses = Rec.Passes;
  std::stable_sort(Rec.SortedPasses.begin(), Rec.SortedPasses.end(),
                   [](const TTimedPass& A, const TTimedPass& B) { return Duration(A) > Duration(B); });
  std::filesystem::create_directory(Dir.Path() / "window");
  SaveLogFiles(Rec, Dir / "window", [] { return std::string("same"); });
  for (const char* Log : {".sortedlog", ".rawlog"}) {
    const std::string Written = OnlyFileEndingIn(Dir.Path() / "logs", Log);
    ASSERT_FALSE(Written.empty()) << Log;
    EXPECT_EQ(FileBytes(Written), FileBytes(Dir / (std::string("window/Velmora_same") + Log))) << Log;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, MeasureTest,
    ::testing::Values(TMeasureCase{"Nop", "NOP", "NOP", 1000, false},
                      TMeasureCase{"DioReadAllAnyCaseNoParentheses", "dio_readall", "DIO_ReadAll()", 1500, false},
                      TMeasureCase{"DioReadAllRadixSortedInACommaLocale", "DIO_ReadAll()", "DIO_ReadAll()", 4000,
                                   true}),
    [](const ::testing::TestParamInfo<TMeasureCase>& Info) { return std::string(Info.param.Label); });

// An export on standard output: the JSON there, whole, and the table on standard error.
TEST(MeasureOutput, AJsonOnStandardOutputSendsTheTableToStandardError) {
  const TRunResult Run = RunVelmora({"NOP", "-n", "200", "--json", "-"});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  const TJson J = TJson::parse(Run.Out);
  EXPECT_EQ(J["passes"], 200);
  EXPECT_NE(Run.Err.find("p99.99"), std::string::npos) << Run.Err;
}

// Without -n the count is the one the window starts with, and --help says which.
TEST(MeasureOutput, WithoutACountARunTakesTheWindowsStartingCount) {
  const TRunResult Run = RunVelmora({"NOP", "--quiet", "--json", "-"});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_EQ(TJson::parse(Run.Out)["passes"], 9180);
  EXPECT_EQ(Run.Err, "");
  const TRunResult Help = RunVelmora({"--help"});
  EXPECT_EQ(Help.Status, 0);
  EXPECT_NE(Help.Out.find("default 9180"), std::string::npos) << Help.Out;
}

}  // namespace
