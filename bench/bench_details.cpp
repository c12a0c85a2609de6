// Opening the Run Details window over a 10,000,000-pass NOP run: the summary, the curve and its band,
// the table and the first paint, without and with failed passes, with a baseline taken here and with
// one of 10,000,000 passes read back from an export (goal <= 0.3 s each).
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchObserver.h"
#include "devices/Probes.h"
#include "engine/Engine.h"
#include "engine/Run.h"
#include "engine/files/ExportReader.h"
#include "engine/files/RunExport.h"
#include "engine/stats/Baseline.h"
#include "engine/stats/RunSummary.h"
#include "platform/SystemInfo.h"
#include "ui/RunDetails.h"

namespace {

double Since(std::chrono::steady_clock::time_point T0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
}

// Opens the window, waits for its first paint and closes it; returns seconds.
double OpenDetails(TDetailsSource& Source, std::optional<TBaseline>& Baseline) {
  const auto T0 = std::chrono::steady_clock::now();
  auto* Window = new TRunDetails(Source, Baseline, nullptr);
  Window->show();
  QApplication::processEvents();
  Window->repaint();
  const double Seconds = Since(T0);
  delete Window;
  return Seconds;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(Argc, Argv);
  constexpr int N = 10'000'000;
  constexpr int Index = 16;  // NOP
  CalibrateCounter();
  Engine.BenchRecords.resize(Registrations.size());
  TBenchObserver Quiet;
  std::printf("running %d NOP passes...\n", N);
  ExecuteRun(NopRequest(N), Engine.BenchRecords[Index], Quiet);
  TbufType& Rec = Engine.BenchRecords[Index];

  TDetailsSource Source;
  Source.IndexOnShow = [] { return Index; };
  Source.BenchmarkName = [](int I) {
    return QString::fromStdString(Registrations.at(static_cast<std::size_t>(I)).Name);
  };
  Source.StatusKind = [](int I) { return Registrations.at(static_cast<std::size_t>(I)).Kind; };
  Source.RunActive = [] { return false; };
  Source.Records = []() -> const std::vector<TbufType>& { return Engine.BenchRecords; };
  Source.LastSweep = []() -> const std::vector<TSweepStep>& { return Engine.LastSweep; };
  std::optional<TBaseline> Baseline;

  auto T0 = std::chrono::steady_clock::now();
  TRunSummary S = SummarizeRecord(Rec, TStatusKind::DeviceCall);
  const double SummaryClean = Since(T0);
  const double OpenClean = OpenDetails(Source, Baseline);

  // One pass in a hundred marked failed: the successful figures come from the sorted passes too.
  for (std::size_t I = 0; I < Rec.Results.size(); I += 100) Rec.Results[I] = 5;
  T0 = std::chrono::steady_clock::now();
  S = SummarizeRecord(Rec, TStatusKind::DeviceCall);
  const double SummaryFailed = Since(T0);
  const double OpenFailed = OpenDetails(Source, Baseline);

  T0 = std::chrono::steady_clock::now();
  Baseline = MakeBaseline(Rec, TStatusKind::DeviceCall, "box");
  const double BaselineCopy = Since(T0);
  const double OpenWithBaseline = OpenDetails(Source, Baseline);

  // A run of the same size exported and read back as the baseline, as Load Baseline reads it.
  const std::filesystem::path Folder =
      std::filesystem::temp_directory_path() / ("velmora-bench-details-" + std::to_string(getpid()));
  std::filesystem::create_directories(Folder);
  const std::string Base = (Folder / "earlier").string();
  T0 = std::chrono::steady_clock::now();
  const TExportedRun Run{&Rec, S};
  WriteExportFiles(ExportPathsOf(Base), Run, {},
                   ExportJson(Run, {}, platform::MeasureClock(), platform::ReadSystemInfo(), nullptr));
  const double ExportSeconds = Since(T0);
  T0 = std::chrono::steady_clock::now();
  Baseline = ReadBaseline(Base + ".json");
  const double ReadSeconds = Since(T0);
  const std::size_t Read = Baseline->Durations.size();
  std::filesystem::remove_all(Folder);
  const double OpenWithRead = OpenDetails(Source, Baseline);

  std::printf("summary of %d passes:           %.3f s (no failure), %.3f s (1 %% failed)\n", N, SummaryClean,
              SummaryFailed);
  std::printf("opening Run Details, no failure: %.3f s (goal <= 0.3)\n", OpenClean);
  std::printf("opening Run Details, 1 %% failed: %.3f s (goal <= 0.3)\n", OpenFailed);
  std::printf("baseline copy:                   %.3f s; opening with the baseline %.3f s (goal <= 0.3)\n", BaselineCopy,
              OpenWithBaseline);
  std::printf("export of the run:                %.3f s; read back as a baseline %.3f s (%zu passes)\n", ExportSeconds,
              ReadSeconds, Read);
  std::printf("opening with the baseline read back: %.3f s (goal <= 0.3)\n", OpenWithRead);
  std::printf("p50 %.3f us, p99.99 %.3f us, maximum %.3f us\n", S.All.Percentiles[1], S.All.Percentiles[5],
              S.All.Maximum);
  return 0;
}
