// Guards the details' figures: nearest-rank percentiles that drift by one rank through floating-point
// ceilings, failed passes that leak into the successful figures, and export files that do not say what
// the record holds or that are left half-written under their final names.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "engine/RunSummary.h"
#include "engine/Statistics.h"
#include "platform/SystemInfo.h"

namespace {

// A finished record: passes in the given order, their statuses, sorted the way a run sorts them.
TbufType RecordOf(const std::vector<double>& Durations, const std::vector<uint32_t>& Statuses = {}) {
  TbufType Rec;
  Rec.Name = "Fake";
  double T = 3.25;
  for (double D : Durations) {
    Rec.Passes.push_back({T, T + D});
    T += D + 1.5;
  }
  Rec.Results = Statuses.empty() ? std::vector<uint32_t>(Durations.size(), 0) : Statuses;
  Rec.SortedPasses = Rec.Passes;
  ShellSortPasses(Rec);
  return Rec;
}

// The independent computation: an ascending copy and the smallest rank r with r / N >= p / 100.
double NaivePercentile(std::vector<double> D, int32_t Hundredths) {
  std::sort(D.begin(), D.end());
  const int64_t N = static_cast<int64_t>(D.size());
  int64_t R = 1;
  while (R < N && R * 10000 < static_cast<int64_t>(Hundredths) * N) ++R;
  return D[static_cast<std::size_t>(R - 1)];
}

void ExpectSummaryOf(const TSummary& S, const std::vector<double>& D) {
  ASSERT_EQ(S.Passes, static_cast<int64_t>(D.size()));
  if (D.empty()) return;
  EXPECT_EQ(S.Minimum, *std::min_element(D.begin(), D.end()));
  EXPECT_EQ(S.Maximum, *std::max_element(D.begin(), D.end()));
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I)
    EXPECT_EQ(S.Percentiles[I], NaivePercentile(D, SummaryPercentiles[I]))
        << "p" << PercentileKey(SummaryPercentiles[I]);
  long double Sum = 0;
  for (double V : D) Sum += V;
  const long double Mean = Sum / D.size();
  long double Squares = 0;
  for (double V : D) Squares += (V - Mean) * (V - Mean);
  EXPECT_NEAR(S.Mean, static_cast<double>(Mean), 1e-9 * (1 + std::fabs(static_cast<double>(Mean))));
  EXPECT_NEAR(S.StdDev, std::sqrt(static_cast<double>(Squares / D.size())), 1e-9 * (1 + static_cast<double>(Mean)));
}

struct TPercentileCase {
  std::string Label;
  std::vector<double> Durations;
  std::vector<uint32_t> Statuses;  // empty: all 0
};

std::vector<TPercentileCase> PercentileCases() {
  std::vector<TPercentileCase> Cases = {
      {"OnePass", {7.125}, {}},
      {"TwoPasses", {9.0, 2.5}, {}},
      {"TenPasses", {5, 1, 9, 3, 7, 2, 8, 4, 10, 6}, {}},
      {"Ties", {4, 4, 1, 4, 2, 2, 9, 9, 4, 1}, {}},
      {"AllEqual", std::vector<double>(37, 3.5), {}},
      // A lost echo answer counted as 100 ms, and failed passes that tie with successful ones.
      {"FailuresMixed", {5, 100000, 5, 7, 5, 0, 9, 7, 100000, 6}, {0, 11, 3, 0, 0, 3, 0, 11, 11, 0}},
      {"AllFailed", {1, 2, 3}, {4, 4, 5}},
      {"OneSucceeded", {8, 2, 3}, {4, 0, 5}},
  };
  std::mt19937 Gen(12);
  std::uniform_int_distribution<int> Value(0, 40), Fail(0, 9);
  TPercentileCase Big{"ThousandPasses", {}, {}};
  for (int I = 0; I < 1000; ++I) {
    Big.Durations.push_back(Value(Gen) * 0.25);
    Big.Statuses.push_back(Fail(Gen) == 0 ? 1000u + static_cast<uint32_t>(Fail(Gen)) : 0u);
  }
  Cases.push_back(Big);
  TPercentileCase BigClean{"ThousandPassesNoFailure", Big.Durations, {}};
  Cases.push_back(BigClean);
  return Cases;
}

class PercentileCasesTest : public ::testing::TestWithParam<TPercentileCase> {};

TEST_P(PercentileCasesTest, MatchAnIndependentComputation) {
  const TPercentileCase& C = GetParam();
  const TbufType Rec = RecordOf(C.Durations, C.Statuses);
  const TRunSummary S = SummarizeRecord(Rec);
  ExpectSummaryOf(S.All, C.Durations);
  std::vector<double> Ok;
  std::map<uint32_t, int64_t> Counts;
  for (std::size_t I = 0; I < C.Durations.size(); ++I) {
    const uint32_t Status = C.Statuses.empty() ? 0 : C.Statuses[I];
    ++Counts[Status];
    if (Status == 0) Ok.push_back(C.Durations[I]);
  }
  EXPECT_EQ(S.Failed, static_cast<int64_t>(C.Durations.size() - Ok.size()));
  ExpectSummaryOf(S.Successful, Ok);
  EXPECT_EQ(S.Statuses, (std::vector<std::pair<uint32_t, int64_t>>(Counts.begin(), Counts.end())));
  // Over all passes the average is the window's own figure, bit for bit.
  TbufType Copy = Rec;
  double Sum = 0;
  for (const TTimedPass& P : Copy.Passes) Sum += Duration(P);
  EXPECT_EQ(S.All.Mean, Sum / static_cast<double>(Copy.Passes.size()));
}

INSTANTIATE_TEST_SUITE_P(Summary, PercentileCasesTest, ::testing::ValuesIn(PercentileCases()),
                         [](const auto& Info) { return Info.param.Label; });

TEST(RunSummary, RanksAreExactWhereAFloatingCeilingIsNot) {
  // 0.999 * 1000 is 999.0000000000001 in double: a floating ceiling would give rank 1000.
  EXPECT_EQ(NearestRank(9990, 1000), 999);
  EXPECT_EQ(NearestRank(9999, 10000), 9999);
  EXPECT_EQ(NearestRank(9999, 10'000'000), 9'999'000);
  EXPECT_EQ(NearestRank(9900, 2'000'000'000), 1'980'000'000);
  EXPECT_EQ(NearestRank(0, 5), 1);
  EXPECT_EQ(NearestRank(10000, 5), 5);
  EXPECT_EQ(NearestRank(5000, 3), 2);
  EXPECT_EQ(NearestRank(9000, 1), 1);
  EXPECT_EQ(PercentileKey(0), "0");
  EXPECT_EQ(PercentileKey(9990), "99.9");
  EXPECT_EQ(PercentileKey(9999), "99.99");
  EXPECT_EQ(PercentileKey(10000), "100");
}

TEST(RunSummary, NoPassesAndAnUnfinishedRecordGiveAnEmptySummary) {
  TbufType Empty;
  EXPECT_EQ(SummarizeRecord(Empty).All.Passes, 0);
  EXPECT_TRUE(SummarizeRecord(Empty).Statuses.empty());
  // Passes without their sorted copy (an aborted run's state) are never read out of bounds.
  TbufType Unfinished = RecordOf({1, 2, 3});
  Unfinished.SortedPasses.clear();
  EXPECT_EQ(SummarizeRecord(Unfinished).All.Passes, 0);
  EXPECT_EQ(ExportCsv(Unfinished), "pass,start_us,end_us,duration_ns,status\n");
}

TEST(RunSummary, BaselineIsACopyThatOutlivesTheRecord) {
  TbufType Rec = RecordOf({3, 1, 2, 5}, {0, 0, 7, 0});
  const TBaseline B = MakeBaseline(Rec);
  Rec = RecordOf({100});
  EXPECT_EQ(B.Durations, (std::vector<double>{1, 2, 3, 5}));
  EXPECT_EQ(B.Summary.All.Passes, 4);
  EXPECT_EQ(B.Summary.Failed, 1);
  EXPECT_EQ(B.Summary.Successful.Maximum, 5);
}

TEST(RunSummary, SpectrumAxisRunsFromMinimumToMaximum) {
  std::vector<double> D(1000);
  for (int I = 0; I < 1000; ++I) D[static_cast<std::size_t>(I)] = I + 1;
  const auto At = [&D](int64_t Rank) { return D[static_cast<std::size_t>(Rank - 1)]; };
  EXPECT_EQ(DurationAtSpectrumX(0.0, 1000, At), 1);
  EXPECT_EQ(DurationAtSpectrumX(SpectrumX(0.9), 1000, At), 900);
  EXPECT_EQ(DurationAtSpectrumX(2.0, 1000, At), 990);
  EXPECT_EQ(DurationAtSpectrumX(3.0, 1000, At), 1000);
  EXPECT_EQ(DurationAtSpectrumX(5.0, 1000, At), 1000);
  EXPECT_EQ(DurationAtSpectrumX(0.0, 1, At), 1);
}

TEST(RunSummary, ThreeDecimalText) {
  const struct {
    double Value;
    char Separator;
    const char* Text;
  } Cases[] = {{0.0, '.', "0.000"},         {12.3456, '.', "12.346"},    {12.3456, ',', "12,346"},
               {-0.0004, '.', "0.000"},     {-1234.5, '.', "-1234.500"}, {0.0625, '.', "0.062"},
               {1e9, '.', "1000000000.000"}};
  for (const auto& C : Cases) EXPECT_EQ(Fixed3(C.Value, C.Separator), C.Text) << C.Value;
}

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

TEST(RunSummary, CsvReadsBackAsTheRecord) {
  TbufType Rec = RecordOf({1.5, 0.001, 100000.0, 2.25}, {0, 0, 11, 0});
  // A probe that fails before its start reading leaves a pass far before the run's first reading.
  Rec.Passes[1] = {-5234567.891, -5234567.891};
  Rec.SortedPasses = Rec.Passes;
  ShellSortPasses(Rec);
  const auto Rows = ParseCsv(ExportCsv(Rec));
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

TEST(RunSummary, JsonReadsBackAsTheRecord) {
  TbufType Rec = RecordOf({4, 5, 6, 100000, 5}, {0, 0, 0, 11, 0});
  Rec.Name = "Quote \" and back\\slash";
  Rec.StartedUnixMs = 1'797'480'000'123;
  Rec.HighPriority = true;
  Rec.PriorityObtained = false;
  Rec.ProcessMessages = true;
  Rec.Usage = {true, 1, -1, 3, 4, 5};
  const TRunSummary S = SummarizeRecord(Rec);
  const TClockDescription Clock{"CLOCK_MONOTONIC", 1'000'000'000, 1, 21.5};
  const TSystemDescription System{"box", "Linux 6.1", "Some CPU @ 2.00GHz", 2};
  const TBaseline Base = MakeBaseline(RecordOf({1, 2, 3}));

  for (const TBaseline* B : {static_cast<const TBaseline*>(nullptr), &Base}) {
    QJsonParseError Error{};
    const QJsonDocument Doc =
        QJsonDocument::fromJson(QByteArray::fromStdString(ExportJson(Rec, S, Clock, System, B)), &Error);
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
      QJsonDocument::fromJson(QByteArray::fromStdString(ExportJson(Rec, SummarizeRecord(Rec), Clock, System, nullptr)))
          .object()["run"]
          .toObject();
  EXPECT_EQ(Unknown["cpu_last"].toInteger(-1), 0);
  for (const char* Key : {"voluntary_context_switches", "involuntary_context_switches", "minor_page_faults"})
    EXPECT_TRUE(Unknown[Key].isNull()) << Key;
  // A run that never measured itself says so rather than showing zeros.
  Rec.Usage = {};
  Rec.StartedUnixMs = 0;
  const QJsonObject O =
      QJsonDocument::fromJson(QByteArray::fromStdString(ExportJson(Rec, SummarizeRecord(Rec), Clock, System, nullptr)))
          .object();
  EXPECT_TRUE(O["run"].isNull());
  EXPECT_TRUE(O["started"].isNull());
}

class ExportFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  std::vector<std::string> Names() const {
    std::vector<std::string> N;
    for (const auto& E : std::filesystem::directory_iterator(Dir)) N.push_back(E.path().filename().string());
    std::sort(N.begin(), N.end());
    return N;
  }
  std::filesystem::path Dir;
};

TEST_F(ExportFilesTest, WritesBothFilesUnderTheirNames) {
  const TbufType Rec = RecordOf({1, 2, 3});
  WriteExportFiles((Dir / "run").string(), Rec, "{}\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"run.csv", "run.json"}));
  EXPECT_EQ(Read(Dir / "run.csv"), ExportCsv(Rec));
  EXPECT_EQ(Read(Dir / "run.json"), "{}\n");
}

TEST_F(ExportFilesTest, AMissingFolderNamesThePath) {
  const std::string Base = (Dir / "gone" / "run").string();
  try {
    WriteExportFiles(Base, RecordOf({1}), "{}");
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
  std::string Error;
  try {
    WriteExportFiles((Dir / "run").string(), Rec, "{}");
  } catch (const std::runtime_error& E) {
    Error = E.what();
  }
  setrlimit(RLIMIT_FSIZE, &Old);
  std::signal(SIGXFSZ, OldHandler);
  EXPECT_NE(Error.find((Dir / "run.csv").string()), std::string::npos) << Error;
  EXPECT_EQ(Names(), (std::vector<std::string>{"run.csv", "run.json"}));
  EXPECT_EQ(Read(Dir / "run.csv"), "old csv");
  EXPECT_EQ(Read(Dir / "run.json"), "old json");
}

TEST(SystemInfo, DescribesTheMachineAndItsClock) {
  EXPECT_EQ(
      platform::CpuModelFromCpuinfo("processor\t: 0\nvendor_id\t: X\nmodel name\t: Chip 9000  \nmodel name\t: Other\n"),
      "Chip 9000");
  EXPECT_EQ(platform::CpuModelFromCpuinfo("processor\t: 0\n"), "");
  const platform::TSystemInfo Info = platform::ReadSystemInfo();
  EXPECT_FALSE(Info.Host.empty());
  EXPECT_EQ(Info.Kernel.rfind("Linux ", 0), 0u);
  EXPECT_GE(Info.LogicalCpus, 1);
  const platform::TClockInfo Clock = platform::MeasureClock();
  EXPECT_EQ(Clock.Source, "CLOCK_MONOTONIC");
  EXPECT_EQ(Clock.TicksPerSecond, 1'000'000'000);
  EXPECT_GE(Clock.ResolutionNs, 1);
  EXPECT_GE(Clock.FloorNs, 0.0);
}

}  // namespace
