// Guards the baseline reader against what comes from outside: a number too large for a double that
// ended the program, a FIFO or a device that blocked it or filled the memory, a line read ever more
// slowly, values no export can hold taken and compared, a duplicated key whose last value won, and
// a CSV whose figures disagree with its JSON, such as one cut off from it between two renames.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Records.h"
#include "common/FileBytes.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/files/ExportReader.h"
#include "engine/files/RunExport.h"
#include "platform/Counter.h"

namespace {

namespace fs = std::filesystem;
using velmora_test::RecordOf;

// The largest resident size the process has had, in kB.
long PeakKb() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return Usage.ru_maxrss;
}

// What a refusal may add to the peak, in kB. The address sanitizer pads every block and holds freed
// ones back before reusing them, so that under it the peak grows with all that was allocated, not
// with what was held at once; four times the bound there still catches a file read whole.
long AtMostKb(long Kb) {
#if defined(__SANITIZE_ADDRESS__)
  return 4 * Kb;
#else
  return Kb;
#endif
}

class HostileBaselines : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine = {};
    CalibrateCounter();
    Dir = fs::temp_directory_path() / ("velmora-hostile-" + std::to_string(getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  // An export of 10 passes (two of them failed) under Dir/Name; the JSON's path.
  std::string Export(const std::string& Name, double Shift = 0.0) {
    TbufType Rec = RecordOf({40.1 + Shift, 40.2, 125.0, 39.5, 41.3, 100000.0, 40.1, 38.0, 40.5, 42.0},
                            {0, 0, 0, 0, 0, 11, 0, 0, 3, 0});
    Rec.Name = "DIO_ReadAll()";
    Rec.StartedUnixMs = 1'797'480'000'123;
    const platform::TClockInfo Clock{"CLOCK_MONOTONIC", 1'000'000'000, 1, 21.5};
    const platform::TSystemInfo System{"lab-7", "Linux 6.1", "Some CPU", 2};
    const std::string Base = (Dir / Name).string();
    const TExportedRun Run{&Rec, SummarizeRecord(Rec, TStatusKind::DeviceCall)};
    WriteExportFiles(ExportPathsOf(Base), Run, {}, ExportJson(Run, {}, Clock, System, nullptr));
    return Base + ".json";
  }
  static void Write(const std::string& Path, const std::string& Text) {
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Text;
  }
  static std::string ErrorOf(const std::string& Path) {
    try {
      ReadBaseline(Path);
    } catch (const EVelmoraError& E) {
      return E.what();
    }
    return "";
  }
  fs::path Dir;
};

std::function<void(const std::string&)> Replace(std::string From, std::string To) {
  return [From, To](const std::string& Path) {
    std::string Text = velmora_test::FileText(Path);
    const std::size_t At = Text.find(From);
    ASSERT_NE(At, std::string::npos) << From;
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Text.replace(At, From.size(), To);
  };
}

// A file replaced by something that is not a regular file, or by a file of the given size whose
// first line is Head and the rest zeros (sparse: no disk is spent on it).
std::function<void(const std::string&)> Fifo() {
  return [](const std::string& Path) {
    fs::remove(Path);
    ASSERT_EQ(mkfifo(Path.c_str(), 0600), 0);
  };
}
std::function<void(const std::string&)> LinkTo(const char* Device) {
  return [Device](const std::string& Path) {
    fs::remove(Path);
    fs::create_symlink(Device, Path);
  };
}
std::function<void(const std::string&)> Sized(std::string Head, std::uintmax_t Bytes) {
  return [Head, Bytes](const std::string& Path) {
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Head;
    fs::resize_file(Path, Bytes);
  };
}

// Each data row of a CSV, cut into its fields, changed by Change (given the row's index from 0).
std::function<void(const std::string&)> EveryRow(std::function<void(std::vector<std::string>&, int)> Change) {
  return [Change](const std::string& Path) {
    std::istringstream In(velmora_test::FileText(Path));
    std::string Line, Out;
    std::getline(In, Line);
    Out = Line + "\n";
    for (int Row = 0; std::getline(In, Line); ++Row) {
      std::vector<std::string> Fields;
      std::istringstream L(Line);
      for (std::string F; std::getline(L, F, ',');) Fields.push_back(F);
      if (!Line.empty() && Line.back() == ',') Fields.emplace_back();
      Change(Fields, Row);
      for (std::size_t I = 0; I < Fields.size(); ++I) Out += (I == 0 ? "" : ",") + Fields[I];
      Out += "\n";
    }
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Out;
  };
}

// 60,000 repeats let "passes" reach 2^31 x 60,000; 40,000 statuses of that many passes each add up
// beyond 63 bits.
std::string StatusesBeyond63Bits() {
  const std::string Passes = std::to_string(int64_t{2147483647} * 60000);
  std::string Text = "\"passes\": " + Passes + ", \"repeats\": [{}";
  for (int I = 1; I < 60000; ++I) Text += ",{}";
  return Text + "]";
}
std::string ManyStatuses() {
  const std::string Passes = std::to_string(int64_t{2147483647} * 60000);
  std::string Text = "\"statuses\": {";
  for (int I = 100; I < 40100; ++I) Text += "\"" + std::to_string(I) + "\": " + Passes + ", ";
  return Text;
}

struct THostileCase {
  const char* Label;
  const char* File;  // "json" or "csv"
  std::function<void(const std::string&)> Damage;
  const char* Problem;
  const char* Named = nullptr;  // the file the error names, where it is not the damaged one
};

TEST_F(HostileBaselines, EachIsRefusedNamingTheFileAndTheFieldWithinBoundedMemory) {
  const std::string Header = "pass,start_us,end_us,duration_ns,status\n";
  const THostileCase Cases[] = {
      {"PassesTooLargeForADouble", "json", Replace("\"passes\": 10", "\"passes\": 1e400"),
       "its \"passes\" holds a number too large"},
      {"PercentileTooLargeForADouble", "json", Replace("\"50\": 40200", "\"50\": 1e400"),
       "its \"50\" holds a number too large"},
      {"PassesBeyond64Bits", "json", Replace("\"passes\": 10", "\"passes\": 18446744073709551615"),
       "its \"passes\" is larger than any export holds"},
      {"PercentileBeyond63Bits", "json", Replace("\"99\": 100000000", "\"99\": 18446744073709551615"),
       "its p99 is larger than any duration"},
      {"MeanOf1e300", "json", Replace("\"mean_ns\": ", "\"mean_ns\": 1e300, \"x\": "), "its mean is larger than any"},
      {"NegativePercentile", "json", Replace("\"0\": 38000", "\"0\": -6"), "its p0 is negative"},
      {"NegativeStdDev", "json", Replace("\"stddev_ns\": ", "\"stddev_ns\": -6, \"x\": "),
       "its standard deviation is negative"},
      {"NegativeFailures", "json", Replace("\"failed_passes\": 2", "\"failed_passes\": -2"),
       "its \"failed_passes\" is negative"},
      {"FractionOfANanosecond", "json", Replace("\"50\": 40200", "\"50\": 40200.5"), "no whole number of nanoseconds"},
      {"PercentilesOutOfOrder", "json", Replace("\"90\": 125000", "\"90\": 39000"), "out of order"},
      {"IntervalWithoutItsPercentile", "json", Replace("\"50\": [", "\"50\": [41000, 0], \"x\": ["),
       "interval of p50 does not hold the percentile"},
      {"MeanOutsideTheExtremes", "json", Replace("\"mean_ns\": ", "\"mean_ns\": 1, \"x\": "),
       "mean lies outside its shortest and longest pass"},
      {"SpreadBeyondHalfTheRange", "json", Replace("\"stddev_ns\": ", "\"stddev_ns\": 99999999, \"x\": "),
       "larger than half the range"},
      {"DuplicatedKey", "json", Replace("{\n  \"benchmark\"", "{\"passes\": 5,\n  \"benchmark\""),
       "its key \"passes\" is given twice"},
      {"DuplicatedStatus", "json", Replace("\"statuses\": {", "\"statuses\": {\"0\": 1, "),
       "its key \"0\" is given twice"},
      {"StatusesNotAddingUp", "json", Replace("\"11\": 1", "\"11\": 2"), "add up to more than its 10 passes"},
      {"StatusesTooFew", "json", Replace("\"11\": 1", "\"11\": 0"), "add up to 9, not to its 10 passes"},
      {"StatusCountsBeyond63Bits", "json",
       [](const std::string& Path) {
         Replace("\"passes\": 10", StatusesBeyond63Bits())(Path);
         Replace("\"statuses\": {", ManyStatuses())(Path);
       },
       "its status counts add up to more than its 128849018820000 passes"},
      {"JsonIsAFifo", "json", Fifo(), "it is not a regular file"},
      {"JsonIsDevZero", "json", LinkTo("/dev/zero"), "it is not a regular file"},
      {"JsonIsDevUrandom", "json", LinkTo("/dev/urandom"), "it is not a regular file"},
      {"JsonOfGigabytes", "json", Sized("{", std::uintmax_t{1} << 30), "larger than 16 MB"},
      {"CsvIsAFifo", "csv", Fifo(), "it is not a regular file"},
      {"CsvIsDevZero", "csv", LinkTo("/dev/zero"), "it is not a regular file"},
      {"CsvOfAGigabyteInOneLine", "csv", Sized(Header, std::uintmax_t{1} << 30),
       "larger than 1034 bytes, the most that a CSV of the JSON's 10 passes can hold"},
      {"CsvLineLongerThanAnyRow", "csv", Sized(Header, 1000), "its line 2 is longer than any row"},
      {"CsvMeanDisagrees", "json", Replace("\"mean_ns\": ", "\"mean_ns\": 10000000.0, \"x\": "),
       "disagrees with its JSON: the mean is 10044670.000 ns, the JSON says 10000000.000 ns", "csv"},
      {"CsvSpreadDisagrees", "json", Replace("\"stddev_ns\": ", "\"stddev_ns\": 29000.5, \"x\": "),
       "disagrees with its JSON: the standard deviation is", "csv"},
      {"CsvIntervalDisagrees", "json", Replace("\"50\": [\n      39500", "\"50\": [\n      38000"),
       "disagrees with its JSON: the interval of p50 differs", "csv"},
      {"CsvWithMorePasses", "csv", Replace("9,", "9,,,0,5\n10,"), "it has more than the JSON's 10 passes"},
      // Each row's readings: both or neither, the end not before the start, the duration theirs, and
      // after the pass before.
      {"CsvRowsEndBeforeTheyStart", "csv", EveryRow([](std::vector<std::string>& F, int) {
         F[1] = "999.000";
         F[2] = "1.000";
       }),
       "its line 2 ends (end_us 1.000) before it starts (start_us 999.000)"},
      {"CsvReadingWithoutItsPair", "csv", EveryRow([](std::vector<std::string>& F, int Row) {
         if (Row == 4) F[2].clear();
       }),
       "its line 6 has only one of its start_us and end_us"},
      {"CsvDurationNotItsReadings", "csv", EveryRow([](std::vector<std::string>& F, int Row) {
         if (Row == 2) F[3] = std::to_string(std::stoll(F[3]) + 2);
       }),
       "its line 4 has a duration_ns of 125002, but its readings are 125000 ns apart"},
      {"CsvPassesOverlapping", "csv", EveryRow([](std::vector<std::string>& F, int) {
         const int64_t Ns = std::stoll(F[3]);
         F[1] = "0.000";
         F[2] = std::to_string(Ns / 1000) + "." + std::to_string(1000 + Ns % 1000).substr(1);
       }),
       "its line 3 starts (start_us 0.000) before the pass before it ended"},
      {"CsvDurationWithoutReadings", "csv", EveryRow([](std::vector<std::string>& F, int Row) {
         if (Row == 0) F[1] = F[2] = "";
       }),
       "its line 2 has a duration_ns of 40100 but no readings"},
  };
  for (const THostileCase& C : Cases) {
    SCOPED_TRACE(C.Label);
    const std::string Json = Export(C.Label);
    const std::string Target = std::string(C.File) == "json" ? Json : CsvBeside(Json);
    C.Damage(Target);
    const std::string Named = C.Named == nullptr ? Target : CsvBeside(Json);
    const long Before = PeakKb();
    const std::string Error = ErrorOf(Json);
    EXPECT_NE(Error.find("Cannot use \"" + Named + "\" as a baseline: "), std::string::npos) << Error;
    EXPECT_NE(Error.find(C.Problem), std::string::npos) << Error;
    // A few megabytes at most: nothing of the gigabyte files or the endless devices was kept.
    EXPECT_LT(PeakKb() - Before, AtMostKb(16 * 1024)) << "kB more at the peak";
  }
}

// Just under the size limit, 16 MB of opening brackets: refused as it nests past any export's depth,
// with the text read and little more (the parser once built a gigabyte of nested arrays).
TEST_F(HostileBaselines, DeepNestingIsRefusedWithoutBuildingIt) {
  const std::string Json = (Dir / "deep.json").string();
  Write(Json, std::string((std::size_t{16} << 20) - 1, '['));
  const long Before = PeakKb();
  const std::string Error = ErrorOf(Json);
  EXPECT_NE(Error.find("it nests objects and arrays more than 64 deep"), std::string::npos) << Error;
  EXPECT_LT(PeakKb() - Before, AtMostKb(40 * 1024)) << "kB more at the peak";
}

// Just under the size limit, 8 million values in one array: refused once it holds more values than
// any export, not built whole (270 MB).
TEST_F(HostileBaselines, MillionsOfValuesAreRefusedWithoutBuildingThem) {
  const std::string Json = (Dir / "flat.json").string();
  std::string Text = "[0";
  Text.reserve(std::size_t{16} << 20);
  while (Text.size() < (std::size_t{16} << 20) - 3) Text += ",0";
  Write(Json, Text + "]");
  const long Before = PeakKb();
  const std::string Error = ErrorOf(Json);
  EXPECT_NE(Error.find("it holds more than 1000000 values, more than any export"), std::string::npos) << Error;
  EXPECT_LT(PeakKb() - Before, AtMostKb(100 * 1024)) << "kB more at the peak";
}

// Killed between the renames of a save over an earlier export: the new CSV beside the old JSON.
TEST_F(HostileBaselines, APairCutBetweenItsTwoRenamesIsRefusedAsDisagreeing) {
  const std::string Old = Export("run");
  const std::string New = Export("next", 3.0);
  fs::rename(CsvBeside(New), CsvBeside(Old));
  const std::string Error = ErrorOf(Old);
  EXPECT_NE(Error.find("\"" + CsvBeside(Old) + "\" as a baseline: it disagrees with its JSON"), std::string::npos)
      << Error;
}

// Half a million empty repeats, under the limit of values: read and refused for what they lack. (The
// parser's filter once went through the whole array each time one of them closed: hours for this.)
TEST_F(HostileBaselines, HalfAMillionEmptyRepeatsAreEachReadOnce) {
  const std::string Json = Export("empty-repeats");
  std::string Repeats = "\"passes\": 10, \"repeats\": [{}";
  for (int I = 1; I < 490000; ++I) Repeats += ",{}";
  Replace("\"passes\": 10", Repeats + "]")(Json);
  const std::string Error = ErrorOf(Json);
  EXPECT_NE(Error.find("it has no valid \"passes\", so it is no export of Velmora"), std::string::npos) << Error;
}

}  // namespace
