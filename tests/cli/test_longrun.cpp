// Guards velmora-run's long runs: a run that does not stop at its duration, loses passes between
// its intervals, writes nothing (or claims a full run) after Ctrl-C, an interval log that
// HdrHistogram's own tools cannot read or that disagrees with the CSV, and options that belong to a
// long run accepted without one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "RunVelmora.h"
#include "cli/TimeSpan.h"
#include "common/FileBytes.h"

namespace long_run_cli_test {

using namespace velmora_test;
using TJson = nlohmann::json;

// The rows of a CSV text below its header, split at commas.
std::vector<std::vector<std::string>> CsvCells(const std::string& Text) {
  std::vector<std::vector<std::string>> Rows;
  std::istringstream In(Text);
  std::string Line;
  // The first line is the header and is read only to be skipped, so an empty text or a header
  // alone gives no rows.
  std::getline(In, Line);
  while (std::getline(In, Line)) {
    std::vector<std::string> Cells;
    std::istringstream Row(Line);
    std::string Cell;
    while (std::getline(Row, Cell, ',')) Cells.push_back(Cell);
    // A blank line still becomes a row, one with no cells, which is why the Java output below is
    // filtered for empty rows. Commas are split wherever they stand, quoted or not.
    Rows.push_back(Cells);
  }
  return Rows;
}

TEST(LongRun, RunsForItsDurationAndWritesEveryIntervalOnce) {
  TScratch Dir;
  const TRunResult Run = RunVelmora({"NOP", "--duration", "2s", "--interval", "500ms", "--json", Dir / "soak.json",
                                     "--csv", Dir / "soak.csv", "--summary", Dir / "soak.md", "--worst", "7"});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  const TJson J = TJson::parse(FileText(Dir / "soak.json"));
  EXPECT_EQ(J["kind"], "soak");
  EXPECT_EQ(J["benchmark"], "NOP");
  EXPECT_EQ(J["ended"], "duration");
  EXPECT_EQ(J["interrupted"], false);
  // At least 2,000,000,000 ns shows the run did not stop short of its two seconds.
  EXPECT_GE(J["ran_ns"].get<int64_t>(), 2'000'000'000);
  // Two seconds in 500 ms intervals gives exactly four, so a fifth means the closing interval was
  // written twice and a third means one was lost.
  ASSERT_EQ(J["intervals"].size(), 4u);
  uint64_t Counted = 0;
  for (const TJson& I : J["intervals"]) Counted += I["count"].get<uint64_t>();
  // The intervals' counts summing to the whole run's passes is what catches a pass dropped, or
  // counted twice, between two intervals.
  EXPECT_EQ(Counted, J["passes"].get<uint64_t>());
  EXPECT_GT(Counted, 1000u);
  const TJson& D = J["durations"];
  EXPECT_EQ(D["count"], J["passes"]);
  // Every reported percentile must lie between the minimum and the maximum. The 100th must also
  // equal the maximum exactly, which is checked below.
  for (const auto& [Key, P] : D["percentiles"].items()) {
    EXPECT_GE(P["ns"].get<int64_t>(), D["min_ns"].get<int64_t>()) << Key;
    EXPECT_LE(P["ns"].get<int64_t>(), D["max_ns"].get<int64_t>()) << Key;
  }
  EXPECT_EQ(D["percentiles"]["100"]["ns"], D["max_ns"]);
  // rfind with position 0 only tests that the encoded histogram starts with the prefix.
  EXPECT_EQ(D["histogram"].get<std::string>().rfind("HISTF", 0), 0u);
  // --worst 7 asks for seven passes, longest first, so the first must be the maximum and each one
  // no shorter than the next.
  ASSERT_EQ(J["worst_passes"].size(), 7u);
  EXPECT_EQ(J["worst_passes"][0]["duration_ns"], D["max_ns"]);
  for (std::size_t I = 1; I < 7; ++I)
    EXPECT_GE(J["worst_passes"][I - 1]["duration_ns"].get<int64_t>(),
              J["worst_passes"][I]["duration_ns"].get<int64_t>());
  EXPECT_NE(J["resolution"].get<std::string>().find("2048"), std::string::npos);
  EXPECT_TRUE(J["intervals"][0]["disturbance"].contains("disturbed"));
  const auto Rows = CsvCells(FileText(Dir / "soak.csv"));
  ASSERT_EQ(Rows.size(), 4u);
  // Column 3 of each CSV row is its interval's count, compared in order with the JSON's intervals.
  for (std::size_t I = 0; I < Rows.size(); ++I)
    EXPECT_EQ(std::stoull(Rows[I][3]), J["intervals"][I]["count"].get<uint64_t>());
  EXPECT_NE(FileText(Dir / "soak.md").find("resolution"), std::string::npos);
  EXPECT_NE(Run.Out.find("longest passes"), std::string::npos);
}

TEST(LongRun, CtrlCEndsItWithItsFilesWrittenAndSaysSo) {
  TScratch Dir;
  TRunSettings Settings;
  // The run asks for an hour, so only the signal sent at the second interval can end it in time.
  Settings.SignalWhen = "interval 2:";
  const TRunResult Run = RunVelmora(
      {"NOP", "--duration", "1h", "--interval", "200ms", "--json", Dir / "soak.json", "--hlog", Dir / "soak.hlog"},
      Settings);
  EXPECT_EQ(Run.Status, 130) << Run.Err;
  EXPECT_NE(Run.Err.find("interrupted: the long run's files were written"), std::string::npos) << Run.Err;
  const TJson J = TJson::parse(FileText(Dir / "soak.json"));
  EXPECT_EQ(J["ended"], "interrupted");
  EXPECT_EQ(J["interrupted"], true);
  // 600,000,000,000 ns is ten minutes, far below the hour asked for.
  EXPECT_LT(J["ran_ns"].get<int64_t>(), 600'000'000'000);
  // At least two intervals were written before the signal arrived, so the files hold what ran.
  EXPECT_GE(J["intervals"].size(), 2u);
}

// Debian's libhdrhistogram-java reads the interval log: its interval counts and maxima are the
// CSV's, and its total count the JSON's.
TEST(LongRun, HdrHistogramsOwnLogProcessorReadsTheIntervalLog) {
  const std::string Jar = "/usr/share/java/hdrhistogram.jar";
  // The test is skipped rather than failed when the jar or a Java runtime is missing.
  if (!std::filesystem::exists(Jar) || std::system("java -version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs Debian's libhdrhistogram-java and a Java runtime (make deps installs both)";
  TScratch Dir;
  const TRunResult Run = RunVelmora({"NOP", "--duration", "1500ms", "--interval", "500ms", "--hlog", Dir / "soak.hlog",
                                     "--csv", Dir / "soak.csv", "--json", Dir / "soak.json"});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  // Java's output and errors go to java.txt, so a failing command shows its own messages in the
  // assertion below.
  const std::string Command = "java -cp " + Jar + " org.HdrHistogram.HistogramLogProcessor -i '" + (Dir / "soak.hlog") +
                              "' -o '" + (Dir / "read") + "' -csv -outputValueUnitRatio 1 >'" + (Dir / "java.txt") +
                              "' 2>&1";
  ASSERT_EQ(std::system(Command.c_str()), 0) << FileText(Dir / "java.txt");
  const auto Ours = CsvCells(FileText(Dir / "soak.csv"));
  std::vector<std::vector<std::string>> Theirs;
  for (const auto& Row : CsvCells(FileText(Dir / "read")))
    if (!Row.empty() && !Row[0].empty() && Row[0][0] != '#' && Row[0][0] != '"') Theirs.push_back(Row);
  ASSERT_EQ(Theirs.size(), Ours.size()) << FileText(Dir / "read");
  uint64_t Total = 0;
  for (std::size_t I = 0; I < Ours.size(); ++I) {
    EXPECT_EQ(std::stoull(Theirs[I][1]), std::stoull(Ours[I][3])) << I;  // Int_Count, count
    // Int_Max in ticks (ns here) against max_us; a maximum above 2,048 ticks is its bin's highest value.
    const double TheirMax = std::stod(Theirs[I][4]), OurMax = std::stod(Ours[I][8]) * 1000.0;
    // Theirs may fall short of ours only by half a nanosecond of rounding.
    EXPECT_GE(TheirMax + 0.5, OurMax) << I;
    // Theirs may exceed ours by at most 1/1024 plus half a nanosecond. For example, ours at 10,000
    // ns lets theirs reach about 10,010.27.
    EXPECT_LE(TheirMax, OurMax * (1.0 + 1.0 / 1024.0) + 0.5) << I;
    Total += std::stoull(Ours[I][3]);
  }
  // Column 5 of the last row is the running total, so it must equal the sum of the CSV's interval
  // counts.
  EXPECT_EQ(std::stoull(Theirs.back()[5]), Total);  // Total_Count
  const TJson J = TJson::parse(FileText(Dir / "soak.json"));
  EXPECT_EQ(J["passes"].get<uint64_t>(), Total);
}

TEST(LongRun, PacedCallsAccountForEveryDeadline) {
  TScratch Dir;
  const TRunResult Run =
      RunVelmora({"NOP", "--duration", "1s", "--rate", "200", "--json", Dir / "paced.json", "--hlog", Dir / "p.hlog"});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  const TJson J = TJson::parse(FileText(Dir / "paced.json"));
  EXPECT_EQ(J["kind"], "paced");
  const TJson& P = J["paced"];
  // 200 calls a second gives a period of 1,000,000,000 / 200 = 5,000,000 ns.
  EXPECT_EQ(P["period_ns"], 5'000'000);
  // Every deadline of the second had a call or is counted as skipped.
  const uint64_t Deadlines = J["passes"].get<uint64_t>() + P["skipped_periods"].get<uint64_t>();
  EXPECT_GE(Deadlines, 200u);
  // Calls plus skipped periods must come to the second's 200 deadlines, with up to three more
  // allowed at its edges.
  EXPECT_LE(Deadlines, 203u);
  // Each call has exactly one wake-lateness value. Corrected durations are only required to be at
  // least as many.
  EXPECT_EQ(P["wake_lateness"]["count"], J["passes"]);
  EXPECT_GE(P["corrected_durations"]["count"].get<uint64_t>(), J["passes"].get<uint64_t>());
  EXPECT_NE(P["overrun_rule"].get<std::string>().find("skipped"), std::string::npos);
  const std::string Log = FileText(Dir / "p.hlog");
  // The interval log carries the lateness histogram under its own tag, beside the base time.
  EXPECT_NE(Log.find("Tag=wake_lateness,"), std::string::npos);
  EXPECT_NE(Log.find("#[BaseTime: "), std::string::npos);
}

// A long run's JSON is the baseline of the next: its histogram read back and judged percentile by
// percentile; a run of another kind, or a short run's export, is refused rather than compared.
TEST(LongRun, ComparesWithAnEarlierLongRunOfTheSameKindOnly) {
  TScratch Dir;
  ASSERT_EQ(RunVelmora({"NOP", "--duration", "1s", "--json", Dir / "then.json"}).Status, 0);
  const TRunResult Again = RunVelmora({"NOP", "--duration", "1s", "--baseline", Dir / "then.json", "--json",
                                       Dir / "now.json", "--fail-if-slower", "p50:100%"});
  EXPECT_EQ(Again.Status, 0) << Again.Err;
  EXPECT_NE(Again.Err.find("--fail-if-slower p50:100%: passed"), std::string::npos) << Again.Err;
  const TJson B = TJson::parse(FileText(Dir / "now.json"))["baseline"];
  EXPECT_EQ(B["source"], Dir / "then.json");
  // No differences: both exports are soak runs of the same benchmark.
  EXPECT_TRUE(B["differences"].empty());
  ASSERT_EQ(B["percentiles"].size(), 5u);
  EXPECT_EQ(B["percentiles"][0]["percentile"], "50");
  // then_ns must be the earlier export's p50 as it was written.
  EXPECT_EQ(B["percentiles"][0]["then_ns"],
            TJson::parse(FileText(Dir / "then.json"))["durations"]["percentiles"]["50"]["ns"]);

  const TRunResult Paced = RunVelmora({"NOP", "--duration", "300ms", "--rate", "100", "--baseline", Dir / "then.json"});
  // Status 2 marks a refused baseline: a paced run is not judged against a soak run.
  EXPECT_EQ(Paced.Status, 2) << Paced.Err;
  EXPECT_NE(Paced.Err.find("measured differently: kind paced here, soak in"), std::string::npos) << Paced.Err;

  ASSERT_EQ(RunVelmora({"NOP", "-n", "100", "--json", Dir / "short.json"}).Status, 0);
  const TRunResult Short = RunVelmora({"NOP", "--duration", "1s", "--baseline", Dir / "short.json"});
  // A short run's export carries no long-run histogram, and it is refused with the same status.
  EXPECT_EQ(Short.Status, 2) << Short.Err;
  EXPECT_NE(Short.Err.find("is no long run's export"), std::string::npos) << Short.Err;
}

// Label names each instantiated case, and Says is a fragment the refusal must contain on standard
// error.
struct TLongUsage {
  const char* Label;
  std::vector<std::string> Args;
  const char* Says;
};

class LongRunUsageTest : public ::testing::TestWithParam<TLongUsage> {};

TEST_P(LongRunUsageTest, IsRefusedBeforeAnyPass) {
  const TRunResult Run = RunVelmora(GetParam().Args);
  // Status 1 is used for these usage errors, unlike 2 for a refused baseline and 130 for an
  // interrupted run.
  EXPECT_EQ(Run.Status, 1) << Run.Err;
  EXPECT_NE(Run.Err.find(GetParam().Says), std::string::npos) << Run.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, LongRunUsageTest,
    ::testing::Values(TLongUsage{"NoUnit", {"NOP", "--duration", "8x"}, "--duration \"8x\""},
                      TLongUsage{"AllBenchmarks", {"--all", "--duration", "1s"}, "one named benchmark"},
                      TLongUsage{"IntervalAlone", {"NOP", "--interval", "1s"}, "give --duration"},
                      TLongUsage{"RateAndPeriod",
                                 {"NOP", "--duration", "1s", "--rate", "10", "--period", "1ms"},
                                 "--rate or --period"},
                      TLongUsage{"WithRepeats", {"NOP", "--duration", "1s", "--repeat", "2"}, "runs alone"}),
    [](const ::testing::TestParamInfo<TLongUsage>& Info) { return std::string(Info.param.Label); });

struct TSpanCase {
  const char* Text;
  double Seconds;  // 0: refused
};

TEST(TimeSpan, ReadsEachUnitAndRefusesTheRest) {
  // A bare number is read as seconds, and "m" and "min" both as minutes: 8h is 8 × 3600 = 28800 s.
  const TSpanCase Cases[] = {{"8h", 28800.0}, {"90m", 5400.0},   {"2min", 120.0}, {"1.5s", 1.5},
                             {"30", 30.0},    {"250us", 250e-6}, {"1ms", 1e-3},   {"0s", 0.0},
                             {"8x", 0.0},     {"h", 0.0},        {"-1s", 0.0},    {"", 0.0}};
  for (const TSpanCase& C : Cases) {
    const std::optional<double> Got = ParseTimeSpan(C.Text);
    // Since 0 marks refusal, "0s" is expected to be refused too, and no case can expect a zero
    // span accepted.
    if (C.Seconds == 0.0) {
      EXPECT_FALSE(Got.has_value()) << C.Text;
    } else {
      ASSERT_TRUE(Got.has_value()) << C.Text;
      // EXPECT_DOUBLE_EQ allows a few units in the last place, so 250e-6 need not be matched bit
      // for bit.
      EXPECT_DOUBLE_EQ(*Got, C.Seconds) << C.Text;
    }
  }
}

}  // namespace long_run_cli_test
