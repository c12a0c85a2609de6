// Guards the history a nightly job keeps, against what fooled it: a slower night written into it by
// the job (so that a retry passes), copies of one session counted as many, sessions dated after now
// kept as "the last 19" for good, an unreadable entry ending the program, sessions of another machine
// left out without a word of why, and --machine not naming the machine.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "RunVelmora.h"
#include "common/FileBytes.h"
#include "engine/Engine.h"
#include "engine/SortPasses.h"
#include "engine/files/RunExport.h"
#include "platform/SystemInfo.h"

namespace {

using namespace velmora_test;
namespace fs = std::filesystem;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A session of NOP as the program exports it: 100 passes of DurationUs each, started at StartedMs.
void WriteSession(const std::string& Path, double DurationUs, int64_t StartedMs, const std::string& Machine = {}) {
  Engine = {};
  CalibrateCounter();
  Engine.MachineName = Machine;
  TbufType Rec;
  Rec.Name = "NOP";
  Rec.StartedUnixMs = StartedMs;
  for (int I = 0; I < 100; ++I) Rec.Passes.push_back({I * 10.0, I * 10.0 + DurationUs});
  Rec.Results.assign(Rec.Passes.size(), 0);
  Rec.SortedPasses = Rec.Passes;
  ShellSortPasses(Rec);
  const TExportedRun Run{&Rec, SummarizeRecord(Rec, TStatusKind::None), {}};
  std::ofstream(Path) << ExportJson(Run, {}, platform::MeasureClock(11), platform::ReadSystemInfo(), nullptr);
}

// Nineteen earlier sessions of NOP, an hour apart, each pass DurationUs.
void WriteHistory(const TScratch& Dir, double DurationUs, const std::string& Machine = {}) {
  fs::create_directories(Dir.Path() / "history");
  for (int N = 0; N < 19; ++N)
    WriteSession(Dir / ("history/nop-" + std::to_string(N) + ".json"), DurationUs, NowMs() - (20 - N) * 3600000LL,
                 Machine);
}

int JsonFiles(const fs::path& Folder) {
  int Count = 0;
  for (const auto& E : fs::directory_iterator(Folder)) Count += E.path().extension() == ".json";
  return Count;
}

TRunResult Tonight(const TScratch& Dir, std::vector<std::string> More) {
  std::vector<std::string> Args = {"NOP",
                                   "-n",
                                   "100",
                                   "--history",
                                   Dir / "history",
                                   "--fail-if-slower",
                                   "p50",
                                   "--json",
                                   Dir / "tonight.json",
                                   "--summary",
                                   Dir / "tonight.md"};
  Args.insert(Args.end(), More.begin(), More.end());
  return RunVelmora(Args);
}

// Every earlier NOP pass lasted a nanosecond: tonight is slower than all of them.
TEST(History, ASlowerNightIsRecordedOnlyWhenAccepted) {
  TScratch Dir;
  WriteHistory(Dir, 0.001);
  for (const char* Attempt : {"first", "retry"}) {
    const TRunResult Red = Tonight(Dir, {"--record"});
    EXPECT_EQ(Red.Status, 3) << Attempt << Red.Err;
    EXPECT_NE(Red.Err.find("not recorded in " + (Dir / "history") + ": a gate tripped"), std::string::npos) << Red.Err;
    EXPECT_EQ(JsonFiles(Dir.Path() / "history"), 19) << Attempt;
  }
  const TRunResult Accepted = Tonight(Dir, {"--record", "--accept"});
  EXPECT_EQ(Accepted.Status, 3) << Accepted.Err;
  EXPECT_NE(Accepted.Err.find("(accepted although a gate tripped)"), std::string::npos) << Accepted.Err;
  ASSERT_EQ(JsonFiles(Dir.Path() / "history"), 20);
  // What was recorded is tonight's export of NOP, read back as a session of the history.
  const TRunResult Next = Tonight(Dir, {});
  EXPECT_NE(Next.Out.find("20 earlier sessions of NOP"), std::string::npos) << Next.Out;
}

TEST(History, ANightNoGateTrippedOnIsRecorded) {
  TScratch Dir;
  fs::create_directories(Dir.Path() / "history");
  const TRunResult First = Tonight(Dir, {"--record"});
  EXPECT_EQ(First.Status, 2) << First.Err;  // nothing to judge by yet
  EXPECT_NE(First.Err.find("recorded today's session in " + (Dir / "history/NOP-")), std::string::npos) << First.Err;
  EXPECT_EQ(JsonFiles(Dir.Path() / "history"), 1);
}

// Copies of one session, a session dated tomorrow and entries that cannot be read.
TEST(History, CountsEachSessionOnceLeavesOutTheFutureAndListsWhatItCannotRead) {
  TScratch Dir;
  WriteHistory(Dir, 1000000.0);
  for (int N = 0; N < 5; ++N)
    fs::copy_file(Dir / "history/nop-3.json", Dir / ("history/copy-" + std::to_string(N) + ".json"));
  WriteSession(Dir / "history/tomorrow.json", 1000000.0, NowMs() + 86400000LL);
  fs::create_symlink("loop.json", Dir.Path() / "history/loop.json");
  {
    std::ofstream Big(Dir / "history/big.json");
    Big.seekp(65LL << 20);
    Big << '}';
  }
  // Another benchmark's export is passed over by its name, however the rest of it reads.
  std::ofstream(Dir / "history/dio.json") << "{\n  \"benchmark\": \"DIO_ReadAll()\",\n  \"passes\": [broken";
  const TRunResult Run = Tonight(Dir, {});
  EXPECT_EQ(Run.Status, 0) << Run.Err;  // every NOP pass is faster than a second
  const nlohmann::json C = nlohmann::json::parse(FileText(Dir / "tonight.json"))["comparison"];
  const std::string Notes = C["notes"].dump();
  EXPECT_NE(Notes.find("19 earlier sessions of NOP"), std::string::npos) << Notes;
  // The copies sort first: the original is the one counted once more.
  EXPECT_NE(
      Notes.find("counted once: " + (Dir / "history/nop-3.json") + " (the session of " + (Dir / "history/copy-0.json")),
      std::string::npos)
      << Notes;
  EXPECT_NE(Notes.find("left out, dated after now: " + (Dir / "history/tomorrow.json")), std::string::npos) << Notes;
  EXPECT_NE(Notes.find("not read: " + (Dir / "history/loop.json")), std::string::npos) << Notes;
  EXPECT_NE(Notes.find("not read: " + (Dir / "history/big.json") + ": too big"), std::string::npos) << Notes;
  EXPECT_EQ(Notes.find("dio.json"), std::string::npos) << Notes;
  EXPECT_EQ(C["percentiles"]["50"]["test"], "today against the last 19 sessions");
}

TEST(History, SessionsOfAnotherMachineAreLeftOutWithTheirCount) {
  TScratch Dir;
  WriteHistory(Dir, 0.001, "lab-7");
  const TRunResult Here = Tonight(Dir, {});
  EXPECT_EQ(Here.Status, 2) << Here.Err;
  EXPECT_NE(Here.Err.find("cannot judge"), std::string::npos) << Here.Err;
  EXPECT_NE(Here.Err.find("sessions left out as measured differently: machine: 19"), std::string::npos) << Here.Err;
  const nlohmann::json J = nlohmann::json::parse(FileText(Dir / "tonight.json"));
  EXPECT_EQ(J["comparison"]["left_out"]["machine"], 19);
  EXPECT_NE(FileText(Dir / "tonight.md").find("sessions left out as measured differently: machine: 19"),
            std::string::npos);
  // Named as the sessions name theirs, tonight is judged against them, and its export says so.
  const TRunResult Named = Tonight(Dir, {"--machine", "lab-7"});
  EXPECT_EQ(Named.Status, 3) << Named.Err;
  EXPECT_EQ(nlohmann::json::parse(FileText(Dir / "tonight.json"))["system"]["machine"], "lab-7");
}

}  // namespace
