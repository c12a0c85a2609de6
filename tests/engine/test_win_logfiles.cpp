// Guards "Save Log Files" on Windows against lines that end other than in CR LF (a text-mode write
// would double the CR), logs missing from the shell's desktop folder, a name whose date-time
// number is not the local time, and a folder that cannot be written reported as success.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/FileBytes.h"
#include "engine/Error.h"
#include "engine/FloatText.h"
#include "engine/SortPasses.h"
#include "engine/files/LogFiles.h"
#include "platform/DesktopFolder.h"

namespace fs = std::filesystem;

namespace {

TbufType LogRecordOf(const std::vector<double>& Durations) {
  TbufType Rec;
  Rec.Name = "Fake";
  double T = 100.0;
  for (double D : Durations) {
    Rec.Passes.push_back({T, T + D});
    T += D + 1;
  }
  Rec.SortedPasses = Rec.Passes;
  ShellSortPasses(Rec);
  return Rec;
}

std::string Read(const fs::path& Path) { return velmora_test::FileText(Path.string()); }

std::string Lines(const std::vector<TTimedPass>& Passes, char Separator) {
  std::string Text;
  for (const TTimedPass& Pass : Passes) Text += FloatText(Duration(Pass), Separator) + "\r\n";
  return Text;
}

// The local time now as days since 1899-12-30, from the system's own calendar fields.
double LocalDaysNow() {
  SYSTEMTIME Local{};
  GetLocalTime(&Local);
  FILETIME Ticks{};
  if (!SystemTimeToFileTime(&Local, &Ticks)) return 0.0;
  ULARGE_INTEGER Value{};
  Value.LowPart = Ticks.dwLowDateTime;
  Value.HighPart = Ticks.dwHighDateTime;
  constexpr double TicksPerDay = 864'000'000'000.0;
  constexpr double DaysFrom1601To18991230 = 109205.0;
  return static_cast<double>(Value.QuadPart) / TicksPerDay - DaysFrom1601To18991230;
}

class WinLogFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine = {};
    Stamp = "test" + std::to_string(GetCurrentProcessId());
  }
  void TearDown() override {
    std::error_code Ignored;
    for (const fs::path& Path : Written) fs::remove(Path, Ignored);
    Engine = {};
  }
  std::string Stamp;
  std::vector<fs::path> Written;
  // Durations of mixed widths, out of order: the sorted log's order shows.
  TbufType Rec = LogRecordOf({1.5, 12.25, 0.125, 1000.0, 7.0});
};

TEST_F(WinLogFiles, BothLogsGoToTheDesktopWithOneCrLfLinePerPass) {
  const std::string Desktop = platform::DesktopPath();
  struct TCase {
    char Separator;
  } Cases[] = {{'.'}, {','}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Separator);
    Engine.DecimalSeparator = Case.Separator;
    const std::string Name = "Velmora_" + Stamp + (Case.Separator == ',' ? "c" : "p");
    const fs::path Sorted = fs::path(Desktop) / (Name + ".sortedlog");
    const fs::path Raw = fs::path(Desktop) / (Name + ".rawlog");
    Written.insert(Written.end(), {Sorted, Raw});
    SaveLogFiles(Rec, Desktop, [&] { return Stamp + (Case.Separator == ',' ? "c" : "p"); });
    EXPECT_EQ(Read(Sorted), Lines(Rec.SortedPasses, Case.Separator));
    EXPECT_EQ(Read(Raw), Lines(Rec.Passes, Case.Separator));
    // Longest first in the sorted log, pass order in the raw one.
    const std::string Point(1, Case.Separator);
    EXPECT_EQ(Read(Sorted).substr(0, 9), "1000" + Point + "00\r\n");
    EXPECT_EQ(Read(Raw).substr(0, 6), "1" + Point + "50\r\n");
  }
}

TEST_F(WinLogFiles, TheNameCarriesTheLocalDateAndTimeAsDays) {
  const fs::path Folder = fs::temp_directory_path() / ("velmora-logs-" + Stamp);
  fs::create_directories(Folder);
  Written.push_back(Folder);
  Engine.DecimalSeparator = '.';
  const double Before = LocalDaysNow();
  SaveLogFiles(Rec, Folder.string());
  const double After = LocalDaysNow();
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Folder)) Names.push_back(Entry.path().filename().string());
  ASSERT_EQ(Names.size(), 2u);
  for (const std::string& Name : Names) {
    SCOPED_TRACE(Name);
    ASSERT_EQ(Name.rfind("Velmora_", 0), 0u);
    const std::string Number = Name.substr(8, Name.find_last_of('.') - 8);
    const double Days = std::stod(Number);
    // The system's calendar fields hold whole milliseconds: a millisecond's room on either side.
    EXPECT_GE(Days, Before - 1.0 / 86'400'000);
    EXPECT_LE(Days, After + 1.0 / 86'400'000);
  }
  std::error_code Ignored;
  fs::remove_all(Folder, Ignored);
}

TEST_F(WinLogFiles, AFolderThatIsNotThereIsAnErrorNamingTheFile) {
  const std::string Folder = (fs::temp_directory_path() / ("velmora-missing-" + Stamp)).string();
  try {
    SaveLogFiles(Rec, Folder, [&] { return Stamp; });
    FAIL() << "no error";
  } catch (const EVelmoraError& E) {
    EXPECT_NE(std::string(E.what()).find(Folder + "\\Velmora_" + Stamp + ".sortedlog"), std::string::npos) << E.what();
  }
  EXPECT_FALSE(fs::exists(Folder));
}

}  // namespace
