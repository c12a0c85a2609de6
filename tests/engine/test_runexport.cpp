// Guards the export: files that do not say what the record holds, a pass that was never timed shown
// with a start before the run, and an export that fails half-way and leaves one file of the two, or
// a half-written file, under the final names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FakeRunHost.h"
#include "Records.h"
#include "common/FolderNames.h"
#include "engine/Engine.h"
#include "engine/files/FileSet.h"
#include "engine/files/RunExport.h"
#include "platform/SystemInfo.h"

namespace {

using velmora_test::ExportedRun;
using velmora_test::RecordOf;

std::string CsvText(const TExportedRun& Run) {
  std::string Text;
  WriteCsv(Run, {}, [&Text](std::string_view Chunk) { Text += Chunk; });
  return Text;
}
std::string CsvText(const TbufType& Rec) { return CsvText(ExportedRun(Rec)); }

class RunExport : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine = {};
    CalibrateCounter();
  }
};

std::vector<std::vector<std::string>> ParseCsv(const std::string& Text) {
  std::vector<std::vector<std::string>> Rows;
  std::istringstream In(Text);
  std::string Line;
  while (std::getline(In, Line)) {
    std::vector<std::string> Fields;
    std::istringstream L(Line);
    std::string F;
    while (std::getline(L, F, ',')) Fields.push_back(F);
    Rows.push_back(Fields);
  }
  return Rows;
}

TEST_F(RunExport, CsvReadsBackAsTheRecord) {
  const TbufType Rec = RecordOf({1.5, 0.001, 100000.0, 2.25}, {0, 0, 11, 0});
  const auto Rows = ParseCsv(CsvText(Rec));
  ASSERT_EQ(Rows.size(), Rec.Passes.size() + 1);
  EXPECT_EQ(Rows[0], (std::vector<std::string>{"pass", "start_us", "end_us", "duration_ns", "status"}));
  for (std::size_t I = 0; I < Rec.Passes.size(); ++I) {
    const auto& R = Rows[I + 1];
    ASSERT_EQ(R.size(), 5u);
    EXPECT_EQ(R[0], std::to_string(I));
    EXPECT_NEAR(std::strtod(R[1].c_str(), nullptr), Rec.Passes[I].Start, 0.0005);
    EXPECT_NEAR(std::strtod(R[2].c_str(), nullptr), Rec.Passes[I].End, 0.0005);
    EXPECT_EQ(R[1].substr(R[1].find('.')).size(), 4u);
    EXPECT_EQ(std::stoll(R[3]), std::llround(Duration(Rec.Passes[I]) * 1000));
    EXPECT_EQ(std::stoul(R[4]), Rec.Results[I]);
  }
}

// A run timed by another counter than the one this process calibrated (summarised elsewhere, or
// before a recalibration) is written in its own counter's ticks, as its JSON is.
TEST_F(RunExport, CsvIsTimedByTheRunsOwnCounter) {
  const TbufType Rec = RecordOf({1.25, 0.33});
  TExportedRun Run = ExportedRun(Rec);
  Run.Summary.TicksPerSecond = 10'000'000;  // 100 ns a tick
  const auto Rows = ParseCsv(CsvText(Run));
  ASSERT_EQ(Rows.size(), 3u);
  EXPECT_EQ(Rows[1], (std::vector<std::string>{"0", "3.300", "4.500", "1300", "0"}));
  EXPECT_EQ(Rows[2][3], "300");
}

// The echo prober that cannot open fails every pass before its first counter reading: such a pass
// was never timed, and its row says so instead of giving a start long before the run.
uint32_t FailsBeforeItsReadings(int64_t&, int64_t&) { return 1203; }

TEST_F(RunExport, APassNeverTimedHasNoStartOrEnd) {
  Engine.BenchRecords.resize(1);
  TFakeRunHost Host;
  Host.Items = {{"ZUK_ addr ping", FailsBeforeItsReadings}};
  Host.PassCount = "3";
  BenchButtonClick(Host);
  const auto Rows = ParseCsv(CsvText(Engine.BenchRecords[0]));
  ASSERT_EQ(Rows.size(), 4u);
  for (std::size_t I = 1; I < Rows.size(); ++I)
    EXPECT_EQ(Rows[I], (std::vector<std::string>{std::to_string(I - 1), "", "", "0", "1203"})) << "row " << I;
}

TEST_F(RunExport, JsonReadsBackAsTheRecord) {
  TbufType Rec = RecordOf({4, 5, 6, 100000, 5}, {0, 0, 0, 11, 0});
  Rec.Name = "Quote \" and back\\slash";
  Rec.StartedUnixMs = 1'797'480'000'123;
  Rec.HighPriority = true;
  Rec.PriorityObtained = false;
  Rec.ProcessMessages = true;
  Rec.Usage = {true, 1, -1, 3, 4, 5};
  const TRunSummary S = SummarizeRecord(Rec, TStatusKind::DeviceCall);
  const platform::TClockInfo Clock{"CLOCK_MONOTONIC", 1'000'000'000, 1, 21.5};
  const platform::TSystemInfo System{"box", "Linux 6.1", "Some CPU @ 2.00GHz", 2};
  const TBaseline Base = MakeBaseline(RecordOf({1, 2, 3}), TStatusKind::DeviceCall, "elsewhere");

  for (const TBaseline* B : {static_cast<const TBaseline*>(nullptr), &Base}) {
    QJsonParseError Error{};
    const QJsonDocument Doc =
        QJsonDocument::fromJson(QByteArray::fromStdString(ExportJson({&Rec, S}, {}, Clock, System, B)), &Error);
    ASSERT_EQ(Error.error, QJsonParseError::NoError) << Error.errorString().toStdString();
    const QJsonObject O = Doc.object();
    EXPECT_EQ(O["benchmark"].toString().toStdString(), Rec.Name);
    EXPECT_EQ(O["passes"].toInteger(), 5);
    EXPECT_EQ(O["failed_passes"].toInteger(), 1);
    const QDateTime Started = QDateTime::fromString(O["started"].toString(), Qt::ISODateWithMs);
    ASSERT_TRUE(Started.isValid()) << O["started"].toString().toStdString();
    EXPECT_EQ(Started.toMSecsSinceEpoch(), Rec.StartedUnixMs);
    const QJsonObject P = O["percentiles_ns"].toObject();
    EXPECT_EQ(P.keys().size(), 7);
    for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I)
      EXPECT_EQ(P[QString::fromStdString(PercentileKey(SummaryPercentiles[I]))].toInteger(),
                std::llround(S.All.Percentiles[I] * 1000));
    EXPECT_NEAR(O["mean_ns"].toDouble(), S.All.Mean * 1000, 0.0005);
    EXPECT_NEAR(O["stddev_ns"].toDouble(), S.All.StdDev * 1000, 0.0005);
    EXPECT_EQ(O["statuses"].toObject()["0"].toInteger(), 4);
    EXPECT_EQ(O["statuses"].toObject()["11"].toInteger(), 1);
    EXPECT_EQ(O["status_meanings"].toObject()["0"].toString(), "success");
    EXPECT_EQ(O["status_meanings"].toObject()["11"].toString(), "the device library's code 11");
    const QJsonObject Opt = O["options"].toObject();
    EXPECT_TRUE(Opt["high_priority_requested"].toBool());
    EXPECT_FALSE(Opt["high_priority_obtained"].toBool());
    EXPECT_TRUE(Opt["process_messages"].toBool());
    EXPECT_FALSE(Opt["random_delays"].toBool());
    const QJsonObject C = O["clock"].toObject();
    EXPECT_EQ(C["source"].toString(), "CLOCK_MONOTONIC");
    EXPECT_EQ(C["ticks_per_second"].toInteger(), 1'000'000'000);
    EXPECT_EQ(C["floor_ns"].toDouble(), 21.5);
    EXPECT_EQ(O["system"].toObject()["cpu_model"].toString(), "Some CPU @ 2.00GHz");
    EXPECT_EQ(O["system"].toObject()["logical_cpus"].toInteger(), 2);
    const QJsonObject Run = O["run"].toObject();
    EXPECT_EQ(Run["cpu_first"].toInteger(), 1);
    EXPECT_TRUE(Run["cpu_last"].isNull());
    EXPECT_EQ(Run["voluntary_context_switches"].toInteger(), 3);
    EXPECT_EQ(Run["involuntary_context_switches"].toInteger(), 4);
    EXPECT_EQ(Run["minor_page_faults"].toInteger(), 5);
    if (B == nullptr) {
      EXPECT_TRUE(O["baseline"].isNull());
    } else {
      const QJsonObject BO = O["baseline"].toObject();
      EXPECT_EQ(BO["benchmark"].toString(), "Fake");
      EXPECT_EQ(BO["passes"].toInteger(), 3);
      EXPECT_EQ(BO["percentiles_ns"].toObject()["50"].toInteger(), 2000);
    }
  }
  // Counts the system could not tell are unknown, not zero; the processors are still given.
  Rec.Usage = {true, 1, 0, 0, 0, 0, false};
  const QJsonObject Unknown =
      QJsonDocument::fromJson(
          QByteArray::fromStdString(ExportJson(ExportedRun(Rec, TStatusKind::DeviceCall), {}, Clock, System, nullptr)))
          .object()["run"]
          .toObject();
  EXPECT_EQ(Unknown["cpu_last"].toInteger(-1), 0);
  for (const char* Key : {"voluntary_context_switches", "involuntary_context_switches", "minor_page_faults"})
    EXPECT_TRUE(Unknown[Key].isNull()) << Key;
  // A run that never measured itself says so rather than showing zeros.
  Rec.Usage = {};
  Rec.StartedUnixMs = 0;
  const QJsonObject O =
      QJsonDocument::fromJson(
          QByteArray::fromStdString(ExportJson(ExportedRun(Rec, TStatusKind::DeviceCall), {}, Clock, System, nullptr)))
          .object();
  EXPECT_TRUE(O["run"].isNull());
  EXPECT_TRUE(O["started"].isNull());
}

class ExportFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine = {};
    CalibrateCounter();
    Dir = std::filesystem::temp_directory_path() / ("velmora-export-" + std::to_string(getpid()));
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  static std::string Read(const std::filesystem::path& P) {
    std::string Text(std::filesystem::file_size(P), '\0');
    std::ifstream(P, std::ios::binary).read(Text.data(), static_cast<std::streamsize>(Text.size()));
    return Text;
  }
  // Exports Rec as Dir/run: the error's text, empty when there is none.
  std::string ExportError(const TbufType& Rec) const {
    try {
      WriteExportFiles(ExportPathsOf((Dir / "run").string()), ExportedRun(Rec), {}, "{}");
    } catch (const std::runtime_error& E) {
      return E.what();
    }
    return {};
  }
  std::vector<std::string> Names() const { return velmora_test::FolderNames(Dir); }
  std::filesystem::path Dir;
};

TEST_F(ExportFilesTest, WritesBothFilesUnderTheirNames) {
  const TbufType Rec = RecordOf({1, 2, 3});
  WriteExportFiles(ExportPathsOf((Dir / "run").string()), ExportedRun(Rec), {}, "{}\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"run.csv", "run.json"}));
  EXPECT_EQ(Read(Dir / "run.csv"), CsvText(Rec));
  EXPECT_EQ(Read(Dir / "run.json"), "{}\n");
}

TEST_F(ExportFilesTest, AMissingFolderNamesThePath) {
  const std::string Base = (Dir / "gone" / "run").string();
  try {
    const TbufType Rec = RecordOf({1});
    WriteExportFiles(ExportPathsOf(Base), ExportedRun(Rec), {}, "{}");
    FAIL() << "no error";
  } catch (const std::runtime_error& E) {
    EXPECT_NE(std::string(E.what()).find(Base + ".csv"), std::string::npos) << E.what();
  }
}

// A file-size limit fails the writes the way a full disk does, part-way through the file.
TEST_F(ExportFilesTest, AFailedWriteLeavesTheOldFilesAndNoTemporaryOne) {
  std::ofstream(Dir / "run.csv") << "old csv";
  std::ofstream(Dir / "run.json") << "old json";
  std::vector<double> Many(100000, 1.0);
  const TbufType Rec = RecordOf(Many);
  rlimit Old{};
  getrlimit(RLIMIT_FSIZE, &Old);
  const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit Small = Old;
  Small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
  const std::string Error = ExportError(Rec);
  setrlimit(RLIMIT_FSIZE, &Old);
  std::signal(SIGXFSZ, OldHandler);
  EXPECT_NE(Error.find((Dir / "run.csv").string()), std::string::npos) << Error;
  EXPECT_EQ(Names(), (std::vector<std::string>{"run.csv", "run.json"}));
  EXPECT_EQ(Read(Dir / "run.csv"), "old csv");
  EXPECT_EQ(Read(Dir / "run.json"), "old json");
}

// Both files appear or neither does: a folder standing at one of the names fails the export before
// anything is written, and the earlier file of the other name stays as it was.
TEST_F(ExportFilesTest, AFolderAtOneNameLeavesNeitherFile) {
  std::ofstream(Dir / "run.csv") << "old csv";
  std::filesystem::create_directory(Dir / "run.json");
  const std::string Error = ExportError(RecordOf({1, 2, 3}));
  EXPECT_NE(Error.find((Dir / "run.json").string()), std::string::npos) << Error;
  EXPECT_EQ(Names(), (std::vector<std::string>{"run.csv", "run.json"}));
  EXPECT_EQ(Read(Dir / "run.csv"), "old csv");
  EXPECT_TRUE(std::filesystem::is_directory(Dir / "run.json"));
}

// A file that cannot be replaced (immutable: not even root may rename over it) fails the second
// rename after the first file went in: each name holds a whole file, the error says which one is
// new, and no temporary file stays.
TEST_F(ExportFilesTest, AFailedRenameLeavesEachNameWholeAndSaysWhichIsNew) {
  std::ofstream(Dir / "run.csv") << "old csv";
  std::ofstream(Dir / "run.json") << "old json";
  const std::string Json = (Dir / "run.json").string();
  const int Fd = ::open(Json.c_str(), O_RDONLY);
  ASSERT_GE(Fd, 0);
  int Flags = 0;
  const bool Immutable = ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0 &&
                         (Flags |= FS_IMMUTABLE_FL, ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0);
  if (!Immutable) {
    ::close(Fd);
    GTEST_SKIP() << "this file system or user cannot make a file immutable: " << std::strerror(errno);
  }
  const std::string Error = ExportError(RecordOf({1, 2, 3}));
  Flags &= ~FS_IMMUTABLE_FL;
  ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags);
  ::close(Fd);
  EXPECT_EQ(Error.rfind("Cannot write file \"" + Json + "\"", 0), 0u) << Error;
  EXPECT_NE(Error.find("\"" + (Dir / "run.csv").string() + "\" was replaced already."), std::string::npos) << Error;
  EXPECT_EQ(Names(), (std::vector<std::string>{"run.csv", "run.json"}));
  EXPECT_EQ(Read(Dir / "run.csv"), CsvText(RecordOf({1, 2, 3})));
  EXPECT_EQ(Read(Dir / "run.json"), "old json");
}

// A save killed while writing leaves its temporary file; the next save in that folder removes it,
// but never the temporary file of a save that is still writing.
TEST_F(ExportFilesTest, TheNextSaveRemovesTheTemporaryFileOfAKilledOne) {
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    WriteFilesTogether({{(Dir / "killed.csv").string(), [](const auto& Sink) {
                           Sink("part of a file");
                           std::raise(SIGKILL);
                         }}});
    _exit(0);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFSIGNALED(Status));
  ASSERT_EQ(Names().size(), 1u);
  EXPECT_TRUE(IsTemporaryName(Names().front())) << Names().front();
  std::vector<std::string> WhileWriting;
  WriteFilesTogether({{(Dir / "outer.csv").string(), [this, &WhileWriting](const auto& Sink) {
                         Sink("outer");
                         WriteFilesTogether({{(Dir / "inner.csv").string(), [](const auto& S) { S("inner"); }}});
                         WhileWriting = Names();
                       }}});
  // The killed save's file went with the inner save; the outer one's own file stayed until placed.
  ASSERT_EQ(WhileWriting.size(), 2u);
  EXPECT_EQ(WhileWriting[1], "inner.csv");
  EXPECT_TRUE(IsTemporaryName(WhileWriting[0])) << WhileWriting[0];
  EXPECT_EQ(Names(), (std::vector<std::string>{"inner.csv", "outer.csv"}));
  EXPECT_EQ(Read(Dir / "outer.csv"), "outer");
}

// A sweep's export: one JSON holding each benchmark's export and those left out, and a CSV per
// benchmark named after it, all written together.
TEST_F(ExportFilesTest, ASweepWritesOneJsonAndACsvPerBenchmark) {
  TbufType Nop = RecordOf({1, 2, 3}), ReadAll = RecordOf({40, 41, 42, 43});
  Nop.Name = "NOP";
  ReadAll.Name = "DIO_ReadAll()";
  TSweepExport Sweep;
  Sweep.Ran.push_back({&ReadAll, SummarizeRecord(ReadAll, TStatusKind::DeviceCall)});
  Sweep.Ran.push_back({&Nop, SummarizeRecord(Nop, TStatusKind::None)});
  Sweep.LeftOut.push_back({"ZUK_ addr ping", "no Ethernet device"});
  const platform::TClockInfo Clock{"CLOCK_MONOTONIC", 1'000'000'000, 1, 21.5};
  const platform::TSystemInfo System{"box", "Linux 6.1", "Some CPU", 2};
  const std::string Json = ExportSweepJson(Sweep, Clock, System);
  WriteSweepFiles(ExportPathsOf((Dir / "sweep").string()), Sweep, Json);
  EXPECT_EQ(Names(), (std::vector<std::string>{"sweep.json", "sweep_DIO_ReadAll.csv", "sweep_NOP.csv"}));
  EXPECT_EQ(Read(Dir / "sweep_NOP.csv"), CsvText(Nop));
  const QJsonObject O = QJsonDocument::fromJson(QByteArray::fromStdString(Read(Dir / "sweep.json"))).object();
  ASSERT_EQ(O["benchmarks"].toArray().size(), 2);
  EXPECT_EQ(O["benchmarks"].toArray()[0].toObject()["benchmark"].toString(), "DIO_ReadAll()");
  EXPECT_EQ(O["benchmarks"].toArray()[0].toObject()["passes"].toInteger(), 4);
  EXPECT_EQ(O["benchmarks"].toArray()[1].toObject()["clock"].toObject()["ticks_per_second"].toInteger(), 1'000'000'000);
  EXPECT_EQ(O["left_out"].toArray()[0].toObject()["reason"].toString(), "no Ethernet device");
}

}  // namespace

// A benchmark's name in a file name: nothing that leaves the folder, and no runs of '_' for its
// punctuation ("vs_DIO_ReadAll__.csv", "all_ADC_SetCal___AUTO___.csv" were hard to read).
TEST(SafeFileName, KeepsTheNameReadableAndInItsFolder) {
  const std::pair<const char*, const char*> Cases[] = {
      {"DIO_ReadAll()", "DIO_ReadAll"},
      {"ADC_SetCal(':AUTO:')", "ADC_SetCal_AUTO"},
      {"ZUK_ addr ping", "ZUK_addr_ping"},
      {"DIO_ReadAll() B", "DIO_ReadAll_B"},
      {"DIO_ReadAll() vs DIO_WriteAll()", "DIO_ReadAll_vs_DIO_WriteAll"},
      {"../../etc/passwd", "etc_passwd"},
      {"NOP", "NOP"},
      {"a-b", "a-b"},
      {"()", "_"},
      {"", "_"},
  };
  for (const auto& [Name, Safe] : Cases) EXPECT_EQ(SafeFileName(Name), Safe) << Name;
}
