// The export and the machine description on Windows: the files replace older ones of the same
// name (which a plain rename refuses there), a target held open elsewhere fails with the old file
// kept and no temporary one left, and the machine and counter figures come from the system's own
// calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/FileBytes.h"
#include "common/FolderNames.h"
#include "engine/IsoTime.h"
#include "engine/files/RunExport.h"
#include "platform/SystemInfo.h"

namespace {

// Builds a record with passes starting at 3.25 and one unit apart. For example, {1, 2, 3} gives
// [3.25, 4.25], [5.25, 7.25] and [8.25, 11.25]. Each pass gets a zero result, and the sorted copy
// is ordered shortest first.
TbufType ExportRecordOf(const std::vector<double>& Durations) {
  TbufType Rec;
  Rec.Name = "Fake";
  double T = 3.25;
  for (double D : Durations) {
    Rec.Passes.push_back({T, T + D});
    Rec.Results.push_back(0);
    T += D + 1;
  }
  Rec.SortedPasses = Rec.Passes;
  std::sort(Rec.SortedPasses.begin(), Rec.SortedPasses.end(),
            [](const TTimedPass& A, const TTimedPass& B) { return A.End - A.Start < B.End - B.Start; });
  return Rec;
}

// Only the record's address is stored, so Rec must outlive the returned value.
TExportedRun ExportedRun(const TbufType& Rec) { return {&Rec, SummarizeRecord(Rec, TStatusKind::None)}; }

// Joins every chunk WriteCsv emits into one string, the expected content of a .csv file written
// with the same empty second argument.
std::string CsvText(const TbufType& Rec) {
  std::string Text;
  WriteCsv(ExportedRun(Rec), {}, [&Text](std::string_view Chunk) { Text += Chunk; });
  return Text;
}

class WinExportFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent test processes apart, and removing the folder first clears
    // anything a previous run left in it.
    Dir = std::filesystem::temp_directory_path() / ("velmora-export-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  static std::string Read(const std::filesystem::path& P) { return velmora_test::FileText(P.string()); }
  static void Put(const std::filesystem::path& P, const std::string& Text) {
    // Binary mode writes the text byte for byte, with no carriage return added before a newline.
    std::ofstream(P, std::ios::binary) << Text;
  }
  std::vector<std::string> Names() const { return velmora_test::FolderNames(Dir); }
  std::filesystem::path Dir;
};

TEST_F(WinExportFiles, NewFilesReplaceOldOnesAndNoTemporaryIsLeft) {
  Put(Dir / "run.csv", "old csv");
  Put(Dir / "run.json", "old json");
  const TbufType Rec = ExportRecordOf({1, 2, 3});
  WriteExportFiles(ExportPathsOf((Dir / "run").string()), ExportedRun(Rec), {}, "{}\n");
  // Exactly these two entries means the old files were replaced and no temporary file survived.
  EXPECT_EQ(Names(), (std::vector<std::string>{"run.csv", "run.json"}));
  EXPECT_EQ(Read(Dir / "run.csv"), CsvText(Rec));
  EXPECT_EQ(Read(Dir / "run.json"), "{}\n");  // binary: no carriage return added
}

TEST_F(WinExportFiles, AMissingFolderNamesThePath) {
  // The folder "gone" is never created, so the export cannot open its files.
  const std::string Base = (Dir / "gone" / "run").string();
  try {
    const TbufType Rec = ExportRecordOf({1});
    WriteExportFiles(ExportPathsOf(Base), ExportedRun(Rec), {}, "{}");
    FAIL() << "no error";
  } catch (const std::runtime_error& E) {
    // The error must carry the full path of the .csv target.
    EXPECT_NE(std::string(E.what()).find(Base + ".csv"), std::string::npos) << E.what();
  }
  // Dir stays empty: neither a temporary file nor the missing folder was created.
  EXPECT_TRUE(Names().empty());
}

// A target that another program holds open without delete sharing cannot be replaced: the error
// names it, the old file stays, and neither temporary file is left behind.
TEST_F(WinExportFiles, ATargetHeldOpenFailsAndKeepsTheOldFile) {
  Put(Dir / "run.csv", "old csv");
  const std::string Csv = (Dir / "run.csv").string();
  // Because only read sharing is granted, deleting or replacing run.csv fails with a sharing
  // violation while Held is open.
  const HANDLE Held =
      CreateFileA(Csv.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(Held, INVALID_HANDLE_VALUE);
  std::string Error;
  try {
    const TbufType Rec = ExportRecordOf({1, 2});
    WriteExportFiles(ExportPathsOf((Dir / "run").string()), ExportedRun(Rec), {}, "{}");
  } catch (const std::runtime_error& E) {
    Error = E.what();
  }
  // The handle is closed before the checks, so the file can be read and TearDown can delete the
  // folder.
  CloseHandle(Held);
  EXPECT_NE(Error.find(Csv), std::string::npos) << Error;
  EXPECT_EQ(Read(Dir / "run.csv"), "old csv");
  // Temporary files carry ".tmp-" in their names; none of them may remain.
  for (const std::string& N : Names()) EXPECT_EQ(N.find(".tmp-"), std::string::npos) << N;
}

TEST(WinSystemInfo, DescribesTheMachineAndItsCounter) {
  const platform::TSystemInfo Info = platform::ReadSystemInfo();
  char Host[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD Size = sizeof Host;
  // On success, Size becomes the name's length without its terminator, so the string below holds
  // exactly the name.
  ASSERT_TRUE(GetComputerNameA(Host, &Size));
  EXPECT_EQ(Info.Host, std::string(Host, Size));
  EXPECT_EQ(Info.Kernel.rfind("Windows ", 0), 0u) << Info.Kernel;
  // ALL_PROCESSOR_GROUPS counts every processor group, so machines with more than 64 logical
  // processors are compared in full.
  EXPECT_EQ(Info.LogicalCpus, static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS)));
  EXPECT_GE(Info.LogicalCpus, 1);
  // An x86-64 processor has a brand string; it carries no padding at either end.
  ASSERT_FALSE(Info.CpuModel.empty());
  EXPECT_NE(Info.CpuModel.front(), ' ');
  EXPECT_NE(Info.CpuModel.back(), ' ');

  const platform::TClockInfo Clock = platform::MeasureClock();
  LARGE_INTEGER Frequency{};
  ASSERT_TRUE(QueryPerformanceFrequency(&Frequency));
  EXPECT_EQ(Clock.Source, "QueryPerformanceCounter");
  EXPECT_EQ(Clock.TicksPerSecond, Frequency.QuadPart);
  EXPECT_GE(Clock.ResolutionNs, 1);
  // The resolution cannot be finer than one tick. At 10 MHz that is 1e9 / 1e7 = 100 ns, and one is
  // added for the integer division.
  EXPECT_LE(Clock.ResolutionNs, 1'000'000'000 / Frequency.QuadPart + 1);
  EXPECT_GE(Clock.FloorNs, 0.0);
}

// The export's start time: the local offset is the one the system gives for that moment.
TEST(WinSystemInfo, StartTimeCarriesTheLocalOffset) {
  // The 123 milliseconds let the fraction be checked literally, since the expected text appends
  // ".123" by hand.
  const int64_t UnixMs = 1'797'480'000'123;
  const std::string Text = IsoLocalTime(UnixMs);
  // 23 characters for "YYYY-MM-DDTHH:MM:SS.mmm" plus 6 for the "+HH:MM" offset.
  ASSERT_EQ(Text.size(), 29u) << Text;
  FILETIME Utc{};
  ULARGE_INTEGER Ticks{};
  // FILETIME counts 100 ns ticks since 1601-01-01, and the added constant is the tick count from
  // 1601 to the Unix epoch. Dividing by 1000 drops the milliseconds.
  Ticks.QuadPart = static_cast<unsigned long long>(UnixMs / 1000) * 10'000'000ULL + 116444736000000000ULL;
  Utc.dwLowDateTime = Ticks.LowPart;
  Utc.dwHighDateTime = Ticks.HighPart;
  SYSTEMTIME UtcFields{};
  SYSTEMTIME LocalFields{};
  ASSERT_TRUE(FileTimeToSystemTime(&Utc, &UtcFields));
  // A null zone uses the machine's current time-zone setting, with the daylight rule in force at
  // that moment.
  ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &UtcFields, &LocalFields));
  char Expected[32];
  std::snprintf(Expected, sizeof Expected, "%04d-%02d-%02dT%02d:%02d:%02d.123", LocalFields.wYear, LocalFields.wMonth,
                LocalFields.wDay, LocalFields.wHour, LocalFields.wMinute, LocalFields.wSecond);
  EXPECT_EQ(Text.substr(0, 23), Expected);
  FILETIME LocalTime{};
  ASSERT_TRUE(SystemTimeToFileTime(&LocalFields, &LocalTime));
  ULARGE_INTEGER LocalTicks{};
  LocalTicks.LowPart = LocalTime.dwLowDateTime;
  LocalTicks.HighPart = LocalTime.dwHighDateTime;
  // The offset is local ticks minus UTC ticks, in seconds. For example, a local time 2 hours ahead
  // differs by 72,000,000,000 ticks, which is 7200 s.
  const long long Offset =
      (static_cast<long long>(LocalTicks.QuadPart) - static_cast<long long>(Ticks.QuadPart)) / 10'000'000LL;
  const long long Abs = Offset < 0 ? -Offset : Offset;
  char Zone[8];
  // The sign is printed apart and the digits come from the absolute value. For example, -19800 s
  // becomes "-05:30" rather than a negative minute field.
  std::snprintf(Zone, sizeof Zone, "%c%02lld:%02lld", Offset < 0 ? '-' : '+', Abs / 3600, Abs % 3600 / 60);
  EXPECT_EQ(Text.substr(23), Zone);
}

}  // namespace
