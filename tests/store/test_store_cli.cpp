// Guards velmora-run's side of the store: a folder imported twice must count each session once (and
// a run's session is the same session as its file's), a bare --store must find the user's data
// folder, a store that cannot be written must not cost the run its files, and a password on the
// command line must be refused before anything runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "cli/RunVelmora.h"

using velmora_test::RunVelmora;
using velmora_test::TScratch;

namespace {

int LineCount(const std::string& Text) { return static_cast<int>(std::count(Text.begin(), Text.end(), '\n')); }

}  // namespace

TEST(StoreCli, ImportsAFolderTwiceCountingEachSessionOnce) {
  TScratch Dir;
  std::filesystem::create_directory(Dir / "exports");
  const std::string Store = "sqlite:" + (Dir / "results.sqlite");
  ASSERT_EQ(RunVelmora({"-q", "-n", "500", "--json", Dir / "exports/one.json", "--store", Store, "NOP"}).Status, 0);
  ASSERT_EQ(RunVelmora({"-q", "-n", "500", "--json", Dir / "exports/two.json", "DIO_ReadAll", "RelInPortB"}).Status, 0);
  std::ofstream(Dir / "exports/other.json") << "{\"not\": \"an export\"}";

  const auto First = RunVelmora({"--store", Store, "--import", Dir / "exports"});
  EXPECT_EQ(First.Status, 0) << First.Err;
  // The run stored one.json's session already: only the sweep's two are new.
  EXPECT_NE(First.Err.find("imported 2 new sessions of 3 in 2 exports (1 already stored); left out 1 files."),
            std::string::npos)
      << First.Err;
  EXPECT_NE(First.Err.find("left out " + Dir / "exports/other.json"), std::string::npos) << First.Err;
  const auto Second = RunVelmora({"--store", Store, "--import", Dir / "exports"});
  EXPECT_NE(Second.Err.find("imported 0 new sessions of 3"), std::string::npos) << Second.Err;

  const auto All = RunVelmora({"--store", Store, "--sessions"});
  EXPECT_EQ(All.Status, 0) << All.Err;
  EXPECT_EQ(LineCount(All.Out), 3) << All.Out;
  const auto One = RunVelmora({"--store", Store, "--sessions", "NOP"});
  ASSERT_EQ(LineCount(One.Out), 1) << One.Out;
  EXPECT_NE(One.Out.find("\tNOP\tshort\t-\tp50 "), std::string::npos) << One.Out;
}

TEST(StoreCli, ABareStoreIsAFileInTheUsersDataFolder) {
  TScratch Dir;
  // The word after a bare --store is the benchmark, not a store.
  velmora_test::TRunSettings Settings;
  Settings.Env = {"XDG_DATA_HOME=" + Dir.Path().string()};
  const auto Run = RunVelmora({"-q", "-n", "100", "--store", "NOP"}, Settings);
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_TRUE(std::filesystem::exists(Dir / "velmora/results.sqlite")) << Run.Err;
}

struct TRefusal {
  const char* Name;
  std::vector<std::string> Store;
  int Status;
  const char* Said;
  bool FilesWritten;
};

class StoreRefusal : public ::testing::TestWithParam<TRefusal> {};

TEST_P(StoreRefusal, SaysWhyWithItsOwnStatus) {
  TScratch Dir;
  std::vector<std::string> Args = {"-q", "-n", "200", "--json", Dir / "run.json"};
  for (const std::string& Word : GetParam().Store) Args.push_back(Word == "DIR" ? Dir.Path().string() : Word);
  Args.push_back("NOP");
  const auto Run = RunVelmora(Args);
  EXPECT_EQ(Run.Status, GetParam().Status) << Run.Err;
  EXPECT_NE(Run.Err.find(GetParam().Said), std::string::npos) << Run.Err;
  EXPECT_EQ(std::filesystem::exists(Dir / "run.json"), GetParam().FilesWritten);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreRefusal,
    ::testing::Values(TRefusal{"PasswordInTheUri",
                               {"--store", "postgresql://lab:secret@127.0.0.1/velmora"},
                               1,
                               "a password on the command line is refused",
                               false},
                      TRefusal{"PasswordParameter",
                               {"--store", "postgresql://127.0.0.1/velmora?password=secret"},
                               1,
                               "the PostgreSQL password file (PGPASSFILE, else ~/.pgpass)",
                               false},
                      TRefusal{"UnwritableFile",
                               {"--store", "sqlite:/nonexistent-folder/results.sqlite"},
                               5,
                               "cannot be reached: the SQLite file /nonexistent-folder/results.sqlite cannot be opened",
                               true},
                      TRefusal{"NoServer",
                               {"--store", "postgresql://velmora@127.0.0.1:1/velmora?connect_timeout=5"},
                               5,
                               "the PostgreSQL server cannot be reached",
                               true},
                      TRefusal{"SessionsWithoutStore", {"--sessions"}, 1, "--report need --store: which store", false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(StoreCli, ListsTheVerdictAndTheGateOfARunThatCompared) {
  TScratch Dir;
  const std::string Store = "sqlite:" + (Dir / "results.sqlite");
  ASSERT_EQ(RunVelmora({"-q", "-n", "2000", "--json", Dir / "base.json", "NOP"}).Status, 0);
  const auto Run = RunVelmora(
      {"-q", "-n", "2000", "--baseline", Dir / "base.json", "--fail-if-slower", "p99:50%", "--store", Store, "NOP"});
  // Whatever the gate found (one run against one cannot judge p99), the session is stored with it.
  ASSERT_NE(Run.Err.find("stored 1 session in"), std::string::npos) << Run.Err;
  const auto Listed = RunVelmora({"--store", Store, "--sessions", "NOP"});
  ASSERT_EQ(LineCount(Listed.Out), 1) << Listed.Out;
  EXPECT_NE(Listed.Out.find("\tp99 "), std::string::npos) << Listed.Out;
  EXPECT_NE(Listed.Out.find("; --fail-if-slower p99:50% "), std::string::npos) << Listed.Out;
}
