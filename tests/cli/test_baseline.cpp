// Guards the regression gate: a run judged slower that does not end with status 3, a gate held back
// by its least change that trips anyway, a faster run that trips, a gate that cannot judge (too
// few repeats on either side, repeats against one run) that passes instead of saying so with status
// 2, and a baseline measured differently that is judged without a word.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "RunVelmora.h"
#include "common/FileBytes.h"
#include "engine/Engine.h"
#include "engine/SortPasses.h"
#include "engine/files/RunExport.h"
#include "platform/SystemInfo.h"

namespace {

using namespace velmora_test;

// A record of NOP whose passes all last DurationUs.
TbufType NopRecord(double DurationUs, int Passes) {
  TbufType Rec;
  Rec.Name = "NOP";
  // One pass after the other, as a run makes them.
  const double Every = DurationUs + 10.0;
  for (int I = 0; I < Passes; ++I) Rec.Passes.push_back({I * Every, I * Every + DurationUs});
  Rec.Results.assign(Rec.Passes.size(), 0);
  Rec.SortedPasses = Rec.Passes;
  ShellSortPasses(Rec);
  return Rec;
}

// An export of Repeats runs of NOP (one run without repeats for 1), as the program writes it; each
// run at the load average Load where given (at least the processors: disturbed).
void WriteBaseline(const std::string& Base, double DurationUs, int Repeats, std::optional<double> Load = {}) {
  Engine = {};
  CalibrateCounter();
  std::vector<TbufType> Runs;
  for (int K = 0; K < Repeats; ++K) {
    Runs.push_back(NopRecord(DurationUs, 100));
    if (Load) {
      Runs.back().Usage.Measured = true;
      Runs.back().Usage.LoadStart = Load;
    }
  }
  std::vector<TExportedRun> Each;
  TbufType All = NopRecord(DurationUs, 100 * Repeats);
  for (const TbufType& Rec : Runs) Each.push_back({&Rec, SummarizeRecord(Rec, TStatusKind::None), {}});
  if (Repeats == 1) Each.clear();
  const TExportedRun Pooled{&All, SummarizeRecord(All, TStatusKind::None), {}};
  const std::string Json = ExportJson(Pooled, Each, platform::MeasureClock(11), platform::ReadSystemInfo(), nullptr);
  WriteExportFiles(ExportPathsOf(Base), Pooled, Each, Json);
}

struct TGateCase {
  const char* Label;
  double BaselineUs;  // every baseline pass
  int BaselineRepeats;
  int Repeats;
  const char* Gate;
  int Status;
  const char* Says;       // on standard error
  const char* TableSays;  // on standard output
  int Passes = 100;       // as many as each baseline run: runs of other lengths are measured differently
};

class GateTest : public ::testing::TestWithParam<TGateCase> {};

TEST_P(GateTest, EndsAsTheVerdictSays) {
  const TGateCase& C = GetParam();
  TScratch Dir;
  WriteBaseline(Dir / "old", C.BaselineUs, C.BaselineRepeats);
  const TRunResult Run =
      RunVelmora({"NOP", "-n", std::to_string(C.Passes), "--repeat", std::to_string(C.Repeats), "--baseline",
                  Dir / "old.json", "--fail-if-slower", C.Gate, "--json", Dir / "new.json"});
  EXPECT_EQ(Run.Status, C.Status) << Run.Err << Run.Out;
  EXPECT_NE(Run.Err.find(C.Says), std::string::npos) << Run.Err;
  EXPECT_NE(Run.Out.find(C.TableSays), std::string::npos) << Run.Out;
  // The export was written whatever the gate said, with the baseline it was compared with.
  const nlohmann::json J = nlohmann::json::parse(FileText(Dir / "new.json"));
  EXPECT_EQ(J["baseline"]["passes"], 100 * C.BaselineRepeats);
  EXPECT_EQ(J["passes"], C.Passes * C.Repeats);
}

INSTANTIATE_TEST_SUITE_P(
    Gates, GateTest,
    ::testing::Values(
        // No NOP pass lasts a nanosecond: every repeat is slower than every baseline repeat.
        TGateCase{"SlowerTrips", 0.001, 5, 5, "p50", 3, "--fail-if-slower p50: tripped", "slower"},
        TGateCase{"SlowerByMoreThanTheLeastChangeTrips", 0.001, 5, 5, "p50:5%", 3, "p50:5%: tripped", "slower"},
        TGateCase{"SlowerByLessThanTheLeastChangePasses", 0.001, 5, 5, "p50:100000000%", 0, "p50:100000000%: passed",
                  "slower"},
        // Runs of 100 passes hold p99 with one pass above it: not judged, as blocks of 100 are not.
        TGateCase{"APercentileTheRunsCannotHoldCannotJudge", 0.001, 5, 5, "p99", 2,
                  "repeats of at least 1000 passes on both sides to hold the percentile, the shortest has 100",
                  "cannot judge: repeats of at least 1000 passes"},
        // Nor a second.
        TGateCase{"FasterPasses", 1000000.0, 5, 5, "min", 0, "faster", "faster"},
        TGateCase{"ThreeAgainstThreeCannotJudge", 0.001, 3, 3, "p50", 2,
                  "--fail-if-slower p50: cannot judge, p50: NOP against ",
                  "cannot judge: 5 repeats against the baseline's 3"},
        // A single run on either side holds no spread between runs: no verdict, in the table and the gate alike.
        TGateCase{"OneRunAgainstOneCannotJudge", 0.001, 1, 1, "p99", 2,
                  "cannot judge: repeats on both sides (1 against 1)", "(beyond sampling noise)"},
        TGateCase{"ManyRepeatsAgainstOneRunCannotJudge", 0.001, 1, 8, "p99", 2,
                  "cannot judge: repeats on both sides (8 against 1)",
                  "cannot judge: repeats on both sides (8 against 1)"}),
    [](const ::testing::TestParamInfo<TGateCase>& Info) { return std::string(Info.param.Label); });

// The tail is never judged against one baseline session, however quiet its repeats were (their load
// 0 here): p50 is, p90 and the maximum are not, and the line says what can judge them.
TEST(Baseline, TheTailIsNotJudgedAgainstOneSession) {
  TScratch Dir;
  WriteBaseline(Dir / "old", 0.001, 5, 0.0);
  for (const char* Gate : {"p90", "max"}) {
    const TRunResult Run = RunVelmora(
        {"NOP", "-n", "100", "--repeat", "5", "--baseline", Dir / "old.json", "--fail-if-slower", Gate, "-q"});
    EXPECT_EQ(Run.Status, 2) << Gate << Run.Err;
    EXPECT_NE(Run.Err.find("cannot judge: a history or interleaved blocks (p90 and above move between sessions"),
              std::string::npos)
        << Run.Err;
  }
  const TRunResult Median = RunVelmora(
      {"NOP", "-n", "100", "--repeat", "5", "--baseline", Dir / "old.json", "--fail-if-slower", "p50", "-q"});
  EXPECT_EQ(Median.Status, 3) << Median.Err;
}

// A sweep's export holds several benchmarks: no baseline for one run, and said so before running.
TEST(Baseline, ASweepsExportIsRefusedAsABaseline) {
  TScratch Dir;
  const TRunResult Sweep = RunVelmora(
      {"NOP", "DIO_ReadAll()", "-n", "20", "--quiet", "--json", Dir / "sweep.json", "--csv", Dir / "sweep.csv"});
  ASSERT_EQ(Sweep.Status, 0) << Sweep.Err;
  EXPECT_TRUE(std::filesystem::exists(Dir / "sweep_NOP.csv"));
  EXPECT_TRUE(std::filesystem::exists(Dir / "sweep_DIO_ReadAll.csv"));
  const TRunResult Run = RunVelmora({"NOP", "-n", "20", "--baseline", Dir / "sweep.json"});
  EXPECT_EQ(Run.Status, 2);
  EXPECT_NE(Run.Err.find("it holds a sweep of several benchmarks"), std::string::npos) << Run.Err;
  EXPECT_EQ(Run.Out, "");
}

}  // namespace

namespace {

// A baseline of another benchmark, or of another pass count, is refused with every difference
// listed, unless --allow-different; the JSON holds the comparison with its verdicts and gates.
TEST(Baseline, WhatDiffersIsListedAndRefusedUnlessAllowed) {
  TScratch Dir;
  WriteBaseline(Dir / "old", 0.001, 5);
  const TRunResult Other = RunVelmora({"DIO_ReadAll()", "-n", "200", "--repeat", "5", "--baseline", Dir / "old.json",
                                       "--fail-if-slower", "p50", "--json", Dir / "new.json"});
  EXPECT_EQ(Other.Status, 2) << Other.Err;
  EXPECT_NE(Other.Err.find("benchmark: DIO_ReadAll() against NOP"), std::string::npos) << Other.Err;
  EXPECT_NE(Other.Err.find("passes per run: 200 against 100"), std::string::npos) << Other.Err;
  const TRunResult Allowed =
      RunVelmora({"NOP", "-n", "200", "--repeat", "5", "--baseline", Dir / "old.json", "--allow-different",
                  "--fail-if-slower", "p50", "--json", Dir / "new.json", "--summary", Dir / "new.md"});
  EXPECT_EQ(Allowed.Status, 3) << Allowed.Err;
  const nlohmann::json J = nlohmann::json::parse(FileText(Dir / "new.json"));
  const nlohmann::json& C = J["comparison"];
  EXPECT_EQ(C["mode"], "baseline");
  EXPECT_EQ(C["differences"][0]["what"], "passes per run");
  EXPECT_EQ(C["differences_allowed"], true);
  EXPECT_EQ(C["percentiles"]["50"]["verdict"], "slower");
  EXPECT_EQ(C["percentiles"]["50"]["then_ns"], 1);
  EXPECT_EQ(C["gates"].back()["outcome"], "tripped");
  EXPECT_EQ(C["gates"].back()["exit_status"], 3);
  EXPECT_NE(FileText(Dir / "new.md").find("| p50 |"), std::string::npos);
}

}  // namespace
