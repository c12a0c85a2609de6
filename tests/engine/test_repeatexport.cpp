// Guards the export of repeated runs: a CSV or JSON of several repeats that the baseline reader
// refuses or reads wrong, pooled figures that are not those of every pass, a repeat's own figures
// lost, and a condition asked for that the export leaves out.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeRunHost.h"
#include "Records.h"
#include "common/FileBytes.h"
#include "engine/Engine.h"
#include "engine/PooledRecord.h"
#include "engine/files/ExportReader.h"
#include "engine/files/RunExport.h"
#include "platform/SystemInfo.h"

namespace {

using velmora_test::RecordOf;

class RepeatExport : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine = {};
    CalibrateCounter();
    Folder_ = std::filesystem::temp_directory_path() /
              ("velmora-repeats-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Folder_);
  }
  void TearDown() override { std::filesystem::remove_all(Folder_); }
  std::string Base() const { return (Folder_ / "series").string(); }
  std::filesystem::path Folder_;
  TFakeRunHost Host;
};

// Three repeats of unequal figures, one with a failed pass, pooled and written as the program does.
TEST_F(RepeatExport, ASeriesReadsBackWithEveryRepeatAndThePooledPasses) {
  std::vector<TbufType> Runs = {RecordOf({1.0, 2.0, 3.0}), RecordOf({4.0, 5.0, 6.0, 7.0}, {0, 0, 5, 0}),
                                RecordOf({2.5, 2.5})};
  for (TbufType& R : Runs) R.PriorityObtained = R.HighPriority = true;
  Runs[1].PriorityObtained = false;
  std::vector<const TbufType*> Pointers;
  std::vector<TExportedRun> Each;
  const TRunConditions Cpu = {{"cpu", 1, true, {}, {}}};
  for (const TbufType& R : Runs) {
    Pointers.push_back(&R);
    Each.push_back({&R, SummarizeRecord(R, TStatusKind::DeviceCall), Cpu});
  }
  const TbufType Pooled = PoolRecords(Host, Pointers);
  ASSERT_EQ(Pooled.Passes.size(), 9u);
  EXPECT_FALSE(Pooled.PriorityObtained);  // one repeat ran without it
  const TRunSummary All = SummarizeRecord(Pooled, TStatusKind::DeviceCall);
  const TExportedRun Run{&Pooled, All, {{"cpu", 1, true, {}, {}}, {"mlock", std::nullopt, false, "no room", {}}}};
  const std::string Json = ExportJson(Run, Each, platform::MeasureClock(11), platform::ReadSystemInfo(), nullptr);
  WriteExportFiles(ExportPathsOf(Base()), Run, Each, Json);

  const std::string Csv = velmora_test::FileText(Base() + ".csv");
  EXPECT_EQ(Csv.substr(0, Csv.find('\n')), "repeat,pass,start_us,end_us,duration_ns,status");
  EXPECT_NE(Csv.find("\n1,3,"), std::string::npos);  // the fourth pass of the second repeat
  EXPECT_NE(Csv.find("\n2,0,"), std::string::npos);

  const TBaseline B = ReadBaseline(Base() + ".json");  // its CSV is checked against it on the way
  EXPECT_EQ(B.Summary.All.Passes, 9);
  EXPECT_EQ(B.Summary.Failed, 1);
  ASSERT_EQ(B.Durations.size(), 9u);
  EXPECT_DOUBLE_EQ(B.Durations.front(), 1.0);
  EXPECT_DOUBLE_EQ(B.Durations.back(), 7.0);
  EXPECT_DOUBLE_EQ(B.Summary.All.Percentiles[1], 3.0);  // the 5th of 1, 2, 2.5, 2.5, 3, 4, 5, 6, 7
  ASSERT_EQ(B.Repeats.size(), 3u);
  const double Medians[] = {2.0, 5.0, 2.5};
  const int64_t Counts[] = {3, 4, 2};
  for (std::size_t K = 0; K < 3; ++K) {
    EXPECT_EQ(B.Repeats[K].Passes, Counts[K]);
    EXPECT_DOUBLE_EQ(B.Repeats[K].Percentiles[1], Medians[K]);
  }
  EXPECT_NE(
      Json.find("\"mlock\": {\n      \"requested\": true,\n      \"granted\": false,\n      \"refusal\": \"no room\""),
      std::string::npos)
      << Json;
  EXPECT_NE(Json.find("\"high_priority_obtained\": false"), std::string::npos);
}

// A single run with conditions keeps the window's export, plus what it was granted.
TEST_F(RepeatExport, ASingleRunIsTheWindowsExportWithItsConditions) {
  const TbufType Rec = RecordOf({1.0, 2.0});
  const TRunSummary S = SummarizeRecord(Rec, TStatusKind::None);
  const platform::TClockInfo Clock = platform::MeasureClock(11);
  const platform::TSystemInfo System = platform::ReadSystemInfo();
  const std::string Plain = ExportJson({&Rec, S, {}}, {}, Clock, System, nullptr);
  EXPECT_EQ(Plain.find("\"conditions\""), std::string::npos) << Plain;
  const std::string With = ExportJson({&Rec, S, {{"warmup_passes", 20, true, {}, {}}}}, {}, Clock, System, nullptr);
  EXPECT_NE(With.find("\"conditions\": {\n    \"warmup_passes\": {\n      \"requested\": 20"), std::string::npos)
      << With;
  std::string Csv;
  WriteCsv({&Rec, S, {}}, {}, [&Csv](std::string_view Chunk) { Csv += Chunk; });
  EXPECT_EQ(Csv.substr(0, Csv.find('\n')), "pass,start_us,end_us,duration_ns,status");
}

// A sweep of series: each benchmark's object has its repeats, and its CSV the repeat column.
TEST_F(RepeatExport, ASweepKeepsEachBenchmarksRepeats) {
  std::vector<TbufType> Runs = {RecordOf({1.0}), RecordOf({2.0})};
  const TbufType Pooled = PoolRecords(Host, {&Runs[0], &Runs[1]});
  TSweepExport Sweep;
  Sweep.Ran.push_back({&Pooled,
                       SummarizeRecord(Pooled, TStatusKind::None),
                       {},
                       {{&Runs[0], SummarizeRecord(Runs[0], TStatusKind::None), {}},
                        {&Runs[1], SummarizeRecord(Runs[1], TStatusKind::None), {}}}});
  const std::string Json = ExportSweepJson(Sweep, platform::MeasureClock(11), platform::ReadSystemInfo());
  WriteSweepFiles(ExportPathsOf(Base()), Sweep, Json);
  EXPECT_NE(Json.find("\"repeats\": ["), std::string::npos);
  const std::string Csv = velmora_test::FileText(SweepCsvPath(Base(), "Fake"));
  EXPECT_EQ(Csv.substr(0, Csv.find('\n')), "repeat,pass,start_us,end_us,duration_ns,status");
  EXPECT_NE(Csv.find("\n1,0,"), std::string::npos);
}

}  // namespace
