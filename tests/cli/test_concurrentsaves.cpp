// Guards against saves into one folder spoiling each other: one save's clean-up taking another's
// finished temporary file for abandoned (a save failing with "cannot be put in place"), or two saves
// of the same names leaving a JSON of one run beside the CSV of another.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CliFiles.h"
#include "RunVelmora.h"
#include "engine/files/ExportReader.h"
#include "engine/files/FileSet.h"

namespace {

using namespace velmora_test;

std::string ReadText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

// Many real velmora-run processes save at once into one folder, half of them under names of their
// own and half under names they all share, each run with a pass count of its own so that a file
// says which run wrote it. Every process must end well, every own pair must be its run's, and the
// shared pair must be one run's JSON with the same run's CSV.
TEST(ConcurrentSavesTest, EveryProcessEndsWithItsOwnCompletePair) {
  TScratch Dir;
  constexpr int Processes = 12;
  constexpr int Rounds = 2;
  for (int Round = 0; Round < Rounds; ++Round) {
    std::vector<TRunResult> Runs(Processes);
    std::vector<std::thread> Threads;
    for (int I = 0; I < Processes; ++I) {
      const std::string Name = I % 2 == 0 ? "shared" : "own" + std::to_string(I);
      const std::string Passes = std::to_string(20000 + I);
      Threads.emplace_back([&Runs, &Dir, I, Name, Passes] {
        Runs[static_cast<std::size_t>(I)] = RunVelmora(
            {"NOP", "-n", Passes, "--quiet", "--json", Dir / (Name + ".json"), "--csv", Dir / (Name + ".csv")});
      });
    }
    for (std::thread& T : Threads) T.join();
    for (int I = 0; I < Processes; ++I) {
      const TRunResult& Run = Runs[static_cast<std::size_t>(I)];
      ASSERT_EQ(Run.Status, 0) << "process " << I << " of round " << Round << ": " << Run.Err;
    }
    for (int I = 0; I < Processes; ++I) {
      const std::string Name = I % 2 == 0 ? "shared" : "own" + std::to_string(I);
      const std::string Json = Dir / (Name + ".json");
      // The reader refuses a CSV that disagrees with its JSON; the count says whose pair it is.
      TBaseline Read;
      ASSERT_NO_THROW(Read = ReadBaseline(Json)) << Name;
      const std::size_t Rows = CsvRows(ReadText(Dir / (Name + ".csv"))).size();
      EXPECT_EQ(static_cast<std::size_t>(Read.Summary.All.Passes), Rows) << Name;
      if (I % 2 == 1)
        EXPECT_EQ(Rows, static_cast<std::size_t>(20000 + I)) << Name;
      else
        EXPECT_TRUE(Rows >= 20000 && Rows < 20000 + Processes && Rows % 2 == 0) << Rows;
    }
    for (const auto& Entry : std::filesystem::directory_iterator(Dir.Path()))
      EXPECT_FALSE(IsTemporaryName(Entry.path().filename().string())) << Entry.path();
  }
}

}  // namespace
