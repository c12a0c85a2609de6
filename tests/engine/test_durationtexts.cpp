// Guards one duration, one text: a pass of exactly 40,095 ns was written "40.09" in one pass and
// "40.10" in another, because each run stores its readings as doubles from the run's first
// reading and their difference carries the last bits of both. The run, the result pane, both
// logs and the export must write each duration from its exact value, a tie rounding away from zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FakeRunHost.h"
#include "Records.h"
#include "engine/files/LogFiles.h"
#include "engine/files/RunExport.h"
#include "platform/Counter.h"

namespace {

// Durations in counter ticks with a 5 in the third decimal of a µs at 1 ns ticks, and others.
const int64_t CraftedTicks[] = {40095, 40085, 125, 40105, 135, 99995, 40094, 5, 15, 1000005};
int64_t Calls = 0;

// Reads the real counter and reports readings spread far after it, so that the two readings'
// doubles are large and their difference lands on either side of the exact value.
uint32_t CraftedProbe(int64_t& Start, int64_t& End) {
  Start = platform::ReadCounter() + Calls * 7'777'777;
  End = Start + CraftedTicks[Calls % std::size(CraftedTicks)];
  ++Calls;
  return 0;
}

// The exact value of Ticks at the counter's rate in units of 10^-Decimals µs, halves up: integer
// arithmetic of its own, apart from the code under test.
std::string Exact(int64_t Ticks, int Decimals) {
  int64_t Scale = 1'000'000;
  for (int D = 0; D < Decimals; ++D) Scale *= 10;
  const int64_t Rate = Engine.PerfFrequency;
  const int64_t Value = (2 * Ticks * Scale + Rate) / (2 * Rate);
  std::string Text = std::to_string(Value);
  while (Text.size() <= static_cast<std::size_t>(Decimals)) Text.insert(Text.begin(), '0');
  if (Decimals > 0) Text.insert(Text.end() - Decimals, Engine.DecimalSeparator);
  return Text;
}

std::vector<std::string> Lines(const std::filesystem::path& File) {
  std::ifstream In(File, std::ios::binary);
  std::vector<std::string> Out;
  for (std::string Line; std::getline(In, Line);) {
    EXPECT_TRUE(!Line.empty() && Line.back() == '\r');
    Out.push_back(Line.substr(0, Line.size() - 1));
  }
  return Out;
}

class DurationTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine = {};
    CalibrateCounter();
    Engine.BenchRecords.resize(1);
    Calls = 0;
    Host.Items = {{"NOP", CraftedProbe}};
    Host.PassCount = "1577";
    Dir = std::filesystem::temp_directory_path() / ("velmora-texts-" + std::to_string(platform::ReadCounter()));
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(Dir);
    Engine = {};
  }
  // Each pass's exact ticks, in pass order.
  std::vector<int64_t> PassTicks() const {
    std::vector<int64_t> T;
    for (int64_t I = 0; I < Calls; ++I) T.push_back(CraftedTicks[I % std::size(CraftedTicks)]);
    return T;
  }
  TFakeRunHost Host;
  std::filesystem::path Dir;
};

TEST_F(DurationTexts, PanesLogsAndExportAgreeOnTheExactValue) {
  for (const char Separator : {'.', ','}) {
    Engine.DecimalSeparator = Separator;
    Host.ResultLines.clear();
    Calls = 0;
    BenchButtonClick(Host);
    const TbufType& Rec = Engine.BenchRecords[0];
    ASSERT_EQ(Calls, 1577);
    const std::vector<int64_t> Ticks = PassTicks();
    const int64_t Min = *std::min_element(Ticks.begin(), Ticks.end());
    const int64_t Max = *std::max_element(Ticks.begin(), Ticks.end());
    ASSERT_GE(Host.ResultLines.size(), 3u);
    EXPECT_EQ(Host.ResultLines[2].substr(0, Host.ResultLines[2].find(", Average")),
              "Shortest call took " + Exact(Min, 2) + "\u00B5s, Longest took " + Exact(Max, 2) + "\u00B5s");

    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    int Name = 0;
    SaveLogFiles(Rec, Dir.string(), [&Name] { return std::to_string(Name++); });
    const std::vector<std::string> Raw = Lines(Dir / "Velmora_1.rawlog");
    const std::vector<std::string> Sorted = Lines(Dir / "Velmora_0.sortedlog");
    ASSERT_EQ(Raw.size(), Ticks.size());
    ASSERT_EQ(Sorted.size(), Ticks.size());
    std::vector<int64_t> Descending = Ticks;
    std::sort(Descending.rbegin(), Descending.rend());
    for (std::size_t I = 0; I < Ticks.size(); ++I) {
      ASSERT_EQ(Raw[I], Exact(Ticks[I], 2)) << "raw line " << I;
      ASSERT_EQ(Sorted[I], Exact(Descending[I], 2)) << "sorted line " << I;
    }
  }

  Engine.DecimalSeparator = '.';
  std::string Csv;
  WriteCsv(velmora_test::ExportedRun(Engine.BenchRecords[0]), {}, [&Csv](std::string_view Chunk) { Csv += Chunk; });
  std::istringstream In(Csv);
  std::string Row;
  std::getline(In, Row);
  const std::vector<int64_t> Ticks = PassTicks();
  for (std::size_t I = 0; std::getline(In, Row); ++I) {
    std::vector<std::string> Fields;
    std::istringstream R(Row);
    for (std::string F; std::getline(R, F, ',');) Fields.push_back(F);
    ASSERT_EQ(Fields.size(), 5u);
    // The readings are whole ticks from the run's first reading: their difference is the duration.
    const auto Thousandths = [](const std::string& Us) {
      return std::stoll(Us.substr(0, Us.find('.'))) * 1000 + std::stoll(Us.substr(Us.find('.') + 1));
    };
    if (Engine.PerfFrequency == 1'000'000'000) {
      ASSERT_EQ(Thousandths(Fields[2]) - Thousandths(Fields[1]), Ticks[I]) << Row;
    }
    ASSERT_EQ(Fields[3], std::to_string(Ticks[I] * 1'000'000'000 / Engine.PerfFrequency)) << Row;
  }
}

}  // namespace
