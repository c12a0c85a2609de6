// Guards the export read back as a baseline: figures that change on the way (a percentile, an
// interval, a status and its meaning, the start time), a CSV that is taken though it disagrees
// with its JSON, and a file that is cut short or no export at all taken as a baseline.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Records.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/files/ExportReader.h"
#include "engine/files/RunExport.h"
#include "platform/Counter.h"

namespace {

using velmora_test::RecordOf;

// Each test starts from a reset Engine with a calibrated counter and its own temporary folder,
// removed in TearDown; Rec and Summary are the run that Export writes.
class ExportReader : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Engine is reset before calibrating so that no state left by an earlier test reaches the
    // summary or the export.
    Engine = {};
    CalibrateCounter();
    // A counter reading in the folder name keeps each run's files apart from any earlier run's.
    Dir = std::filesystem::temp_directory_path() / ("velmora-reader-" + std::to_string(platform::ReadCounter()));
    std::filesystem::create_directories(Dir);
    // Whole ticks of a 1 ns and of a 100 ns counter alike.
    Rec = RecordOf({40.1, 40.2, 125.0, 39.5, 41.3, 100000.0, 40.1, 38.0, 40.5, 42.0}, {0, 0, 0, 0, 0, 11, 0, 0, 3, 0});
    Rec.Name = "DIO_ReadAll()";
    // The trailing 123 ms make the millisecond part of the start time show in the round trip.
    Rec.StartedUnixMs = 1'797'480'000'123;
    // Two passes carry a non-zero status (11 and 3), which is where the Failed count of 2 read
    // back later comes from.
    Summary = SummarizeRecord(Rec, TStatusKind::DeviceCall);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  // Writes the JSON and its CSV under Dir/Name with a fixed clock and system description, and
  // returns the JSON path; "lab-7" is the host a reading must give back.
  std::string Export(const std::string& Name) {
    const platform::TClockInfo Clock{"CLOCK_MONOTONIC", 1'000'000'000, 1, 21.5};
    const platform::TSystemInfo System{"lab-7", "Linux 6.1", "Some CPU", 2};
    const std::string Base = (Dir / Name).string();
    const TExportedRun Run{&Rec, Summary};
    WriteExportFiles(ExportPathsOf(Base), Run, {}, ExportJson(Run, {}, Clock, System, nullptr));
    return Base + ".json";
  }
  // Sized by file_size and read in binary, so the bytes come back exactly as written, line ends
  // included.
  static std::string Read(const std::string& Path) {
    std::string Text(std::filesystem::file_size(Path), '\0');
    std::ifstream(Path, std::ios::binary).read(Text.data(), static_cast<std::streamsize>(Text.size()));
    return Text;
  }
  // Truncates, so a shortened damaged text replaces the whole file rather than overwriting its
  // start.
  static void Write(const std::string& Path, const std::string& Text) {
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Text;
  }
  // The message of the error reading Path gives, or "" when it reads.
  static std::string ErrorOf(const std::string& Path) {
    // Only EVelmoraError is caught: any other exception escapes and fails the test.
    try {
      ReadBaseline(Path);
    } catch (const EVelmoraError& E) {
      return E.what();
    }
    return "";
  }

  std::filesystem::path Dir;
  TbufType Rec;
  TRunSummary Summary;
};

// Compares at whole-nanosecond resolution: microseconds are multiplied by 1000 and rounded, so
// 40.1004 and 40.0996 µs both count as 40100 ns.
void ExpectSameFigures(const TSummary& Got, const TSummary& Want) {
  EXPECT_EQ(Got.Passes, Want.Passes);
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I) {
    EXPECT_EQ(std::llround(Got.Percentiles[I] * 1000), std::llround(Want.Percentiles[I] * 1000)) << I;
    // An open end of an interval must stay open, so presence is checked before any bound's value.
    EXPECT_EQ(Got.Intervals[I].Low.has_value(), Want.Intervals[I].Low.has_value()) << I;
    EXPECT_EQ(Got.Intervals[I].High.has_value(), Want.Intervals[I].High.has_value()) << I;
    // Figures come back as the whole nanoseconds the export holds.
    auto Ns = [](double Us) { return std::llround(Us * 1000); };
    if (Got.Intervals[I].Low && Want.Intervals[I].Low) {
      EXPECT_EQ(Ns(*Got.Intervals[I].Low), Ns(*Want.Intervals[I].Low));
    }
    if (Got.Intervals[I].High && Want.Intervals[I].High) {
      EXPECT_EQ(Ns(*Got.Intervals[I].High), Ns(*Want.Intervals[I].High));
    }
  }
  EXPECT_NEAR(Got.Mean, Want.Mean, 5e-7);
  EXPECT_NEAR(Got.StdDev, Want.StdDev, 5e-7);
}

TEST_F(ExportReader, AnExportReadsBackWithAndWithoutItsCsv) {
  const std::string Json = Export("run");
  for (const bool WithCsv : {true, false}) {
    // The second pass reads the same JSON after its CSV is removed: the figures must still come
    // from the JSON, but no durations.
    if (!WithCsv) std::filesystem::remove(Dir / "run.csv");
    const TBaseline B = ReadBaseline(Json);
    EXPECT_EQ(B.Summary.Name, "DIO_ReadAll()");
    EXPECT_EQ(B.Summary.StartedUnixMs, Rec.StartedUnixMs);
    EXPECT_EQ(B.Summary.Failed, 2);
    EXPECT_EQ(B.Summary.Statuses, Summary.Statuses);
    EXPECT_EQ(B.Host, "lab-7");
    EXPECT_EQ(B.Source, Json);
    ExpectSameFigures(B.Summary.All, Summary.All);
    if (WithCsv) {
      ASSERT_EQ(B.Durations.size(), Rec.Passes.size());
      // The I-th duration read must equal the one DurationAtRank gives for rank I + 1.
      for (std::size_t I = 0; I < B.Durations.size(); ++I)
        EXPECT_EQ(std::llround(B.Durations[I] * 1000),
                  std::llround(DurationAtRank(Rec, static_cast<int64_t>(I) + 1) * 1000))
            << I;
    } else {
      EXPECT_TRUE(B.Durations.empty());
    }
  }
  // rfind at position 0 is a starts-with test: the caption opens with the run's name and a comma.
  EXPECT_EQ(BaselineCaption(ReadBaseline(Json)).rfind("DIO_ReadAll(), ", 0), 0u);
  EXPECT_NE(BaselineCaption(ReadBaseline(Json)).find(", 10 passes, on lab-7"), std::string::npos);
}

// An extension of .json in any letter case is swapped for .csv, and a path with no extension gets
// .csv appended.
TEST_F(ExportReader, ATypedExtensionInAnyCaseFindsTheCsv) {
  EXPECT_EQ(CsvBeside("/a/run.json"), "/a/run.csv");
  EXPECT_EQ(CsvBeside("/a/run.JSON"), "/a/run.csv");
  EXPECT_EQ(CsvBeside("/a/run"), "/a/run.csv");
}

// One way to spoil a fresh export: Change maps the file's text to its damaged text, and Problem is
// a fragment the error message must hold.
struct TDamage {
  const char* Label;
  const char* File;  // "json" or "csv"
  std::function<std::string(const std::string&)> Change;
  const char* Problem;
};

TEST_F(ExportReader, AFileThatIsNoGoodExportIsRefusedWithItsProblem) {
  // Replace swaps the first occurrence of From only; when From is absent the text stays as it was,
  // the file then reads without error, and the case fails.
  auto Replace = [](std::string From, std::string To) {
    return [From, To](const std::string& Text) {
      std::string T = Text;
      const std::size_t At = T.find(From);
      return At == std::string::npos ? T : T.replace(At, From.size(), To);
    };
  };
  const TDamage Damages[] = {
      {"CutShort", "json", [](const std::string& T) { return T.substr(0, T.size() / 2); }, "cut short"},
      {"NotJson", "json", [](const std::string&) { return std::string("\x89PNG\r\n\x1a\n binary"); },
       "no export of Velmora"},
      {"OtherJson", "json", [](const std::string&) { return std::string("{\"name\": \"x\"}"); }, "\"benchmark\""},
      {"Sweep", "json", [](const std::string&) { return std::string("{\"benchmarks\": []}"); }, "sweep"},
      {"NegativeCount", "json", Replace("\"passes\": 10", "\"passes\": -10"), "negative"},
      {"RowMissing", "csv", [](const std::string& T) { return T.substr(0, T.rfind('\n', T.size() - 2) + 1); },
       "9 passes, the JSON says 10"},
      {"StatusChanged", "csv", Replace(",11\n", ",12\n"), "statuses differ"},
      {"DurationChanged", "csv", Replace(",100000000,", ",90000000,"),
       "its line 7 has a duration_ns of 90000000, but its readings are 100000000 ns apart"},
      {"LineCutShort", "csv", [](const std::string& T) { return T.substr(0, T.size() - 3); }, "last line is cut short"},
      {"NotOurHeader", "csv", Replace("pass,start_us", "index,start_us"), "header"},
      {"PassOutOfOrder", "csv", Replace("\n3,", "\n4,"), "line 5 has pass 4 out of order"},
  };
  for (const TDamage& D : Damages) {
    SCOPED_TRACE(D.Label);
    // Each damage gets an export of its own, named after its label, so no two damages meet in one
    // file.
    const std::string Json = Export(D.Label);
    const std::string Target = std::string(D.File) == "json" ? Json : CsvBeside(Json);
    Write(Target, D.Change(Read(Target)));
    const std::string Error = ErrorOf(Json);
    // The message must name the damaged file in quotes, the CSV's path for a CSV damage, though
    // ReadBaseline was handed the JSON.
    EXPECT_NE(Error.find("\"" + Target + "\""), std::string::npos) << Error;
    EXPECT_NE(Error.find(D.Problem), std::string::npos) << Error;
  }
  // A path with no file behind it must fail with EVelmoraError as well.
  EXPECT_NE(ErrorOf((Dir / "missing.json").string()).find("No such file"), std::string::npos);
}

// Exports written by an earlier version of the tool, kept as they were written: today's reader
// takes yesterday's baselines, with their CSV and without it.
TEST_F(ExportReader, ExportsOfAnEarlierVersionReadBack) {
  // The kept exports are copied into Dir, so removing the CSV below leaves the source tree's
  // copies untouched.
  const std::filesystem::path Data = std::filesystem::path(VELMORA_SOURCE_DIR) / "tests" / "data" / "exports";
  for (const char* Name : {"main-nop.json", "main-nop.csv", "main-nop-repeats.json"})
    std::filesystem::copy_file(Data / Name, Dir / Name);
  const std::string Pair = (Dir / "main-nop.json").string();
  for (const bool WithCsv : {true, false}) {
    SCOPED_TRACE(WithCsv ? "with its CSV" : "JSON alone");
    if (!WithCsv) std::filesystem::remove(Dir / "main-nop.csv");
    const TBaseline B = ReadBaseline(Pair);
    EXPECT_EQ(B.Summary.Name, "NOP");
    EXPECT_EQ(B.Host, "vm");
    EXPECT_EQ(B.Summary.All.Passes, 2000);
    EXPECT_EQ(B.Summary.Failed, 0);
    EXPECT_EQ(B.Durations.size(), WithCsv ? 2000u : 0u);
    EXPECT_EQ(std::llround(B.Summary.All.Percentiles[1] * 1000), 20);
    EXPECT_EQ(std::llround(B.Summary.All.Percentiles[2] * 1000), 31);
    EXPECT_EQ(std::llround(B.Summary.All.Maximum * 1000), 50);
    EXPECT_EQ(std::llround(*B.Summary.All.Intervals[2].Low * 1000), 30);
    EXPECT_FALSE(B.Summary.All.Intervals[6].High.has_value());
    // The earlier version wrote the mean's exact 24.1255 ns as 24.125; the passes give it exactly.
    EXPECT_EQ(std::llround(B.Summary.All.Mean * 1e7), WithCsv ? 241255 : 241250);
    EXPECT_EQ(std::llround(B.Summary.All.StdDev * 1e6), 4982);
  }
  // The repeats export has no CSV, so it gives no durations; its 1500 passes are counted across
  // its three repeats.
  const TBaseline Repeated = ReadBaseline((Dir / "main-nop-repeats.json").string());
  EXPECT_EQ(Repeated.Summary.All.Passes, 1500);
  ASSERT_EQ(Repeated.Repeats.size(), 3u);
  EXPECT_EQ(Repeated.Repeats[0].Passes, 500);
  EXPECT_EQ(std::llround(Repeated.Repeats[0].Mean * 1e6), 24832);
  EXPECT_TRUE(Repeated.Durations.empty());
}

// Inserts three repeats before the JSON's last closing brace; their p50 of 2000, 4000 and 3000 ns
// give a median of 3 µs and a range of 2 to 4 µs.
TEST_F(ExportReader, RepeatsGiveTheirMedianAndRange) {
  const std::string Json = Export("repeated");
  std::string Text = Read(Json);
  // '#' and '%' mark where each repeat's pass count and p50 go; every other figure is the same in
  // all three.
  const std::string Figures = R"({"passes": #, "percentiles_ns": {"0": 1000, "50": %, "90": 5000, "99": 5000,
    "99.9": 5000, "99.99": 5000, "100": 5000}, "mean_ns": 3000.0, "stddev_ns": 1000.0})";
  std::string Repeats = "[";
  for (const auto& [Passes, P50] : {std::pair{"3", "2000"}, {"3", "4000"}, {"4", "3000"}}) {
    std::string One = Figures;
    One.replace(One.find('%'), 1, P50);
    One.replace(One.find('#'), 1, Passes);
    // Repeats.size() > 1 means something already follows the "[", so ", " goes before every repeat
    // but the first.
    Repeats += (Repeats.size() > 1 ? ", " : "") + One;
  }
  Text.insert(Text.rfind('}'), ", \"repeats\": " + Repeats + "]");
  Write(Json, Text);
  // The CSV is removed so that the edited JSON is read alone, with nothing to disagree with it.
  std::filesystem::remove(CsvBeside(Json));
  const TBaseline B = ReadBaseline(Json);
  ASSERT_EQ(B.Repeats.size(), 3u);
  const std::optional<TRepeatSpread> Spread = SpreadOfRepeats(B.Repeats);
  ASSERT_TRUE(Spread.has_value());
  // Index 1 holds the p50, the only figure that differs between the repeats.
  EXPECT_DOUBLE_EQ(Spread->Median[1], 3.0);
  EXPECT_DOUBLE_EQ(*Spread->Range[1].Low, 2.0);
  EXPECT_DOUBLE_EQ(*Spread->Range[1].High, 4.0);
  // A single repeat has no spread: SpreadOfRepeats gives nullopt.
  EXPECT_FALSE(SpreadOfRepeats({B.Repeats[0]}).has_value());
}

}  // namespace
