#include "Outputs.h"

#include <cstdio>

#include "engine/files/FileSet.h"
#include "engine/files/LogFiles.h"
#include "engine/files/RunExport.h"
#include "platform/SystemInfo.h"

namespace {

std::vector<TExportedRun> RepeatsOf(const TBenchmarkResult& R) {
  std::vector<TExportedRun> Repeats;
  if (!R.Repeated()) return Repeats;
  for (std::size_t K = 0; K < R.Runs.size(); ++K) Repeats.push_back({&R.Runs[K], R.Summaries[K], R.Conditions[K]});
  return Repeats;
}

TExportedRun RunOf(const TBenchmarkResult& R) { return {&R.Record(), R.PooledSummary, R.PooledConditions}; }

void ToStandardOutput(std::string_view Text) { std::fwrite(Text.data(), 1, Text.size(), stdout); }

// A path that goes to a file: "-" (standard output) and "" (none) write no file.
std::string FilePath(const std::string& Path) { return Path == "-" ? std::string() : Path; }

}  // namespace

<<<<<<< HEAD
void WriteExports(const TOutputPaths& Paths, const TMeasurement& M, bool Sweep, const TBenchmarkResult* Compared,
                  const TBaseline* Baseline, const TComparisonFiles& Comparison) {
  if (Paths.Json.empty() && Paths.Csv.empty() && Paths.Summary.empty()) return;
  std::vector<TFileToWrite> Beside;
  if (!Paths.Summary.empty())
    Beside.push_back({Paths.Summary, [&Comparison](const auto& Sink) { Sink(Comparison.Markdown); }});
=======
std::vector<std::string> WriteExports(const TOutputPaths& Paths, const TMeasurement& M, bool Sweep,
                                      const TBenchmarkResult* Compared, const TBaseline* Baseline) {
  std::vector<std::string> Written;
  if (Paths.Json.empty() && Paths.Csv.empty()) return Written;
>>>>>>> main
  const platform::TClockInfo Clock = platform::MeasureClock();
  const platform::TSystemInfo System = platform::ReadSystemInfo();
  std::string Json;
  if (!Sweep) {
    const TBenchmarkResult& R = M.Results.front();
    const TExportedRun Run = RunOf(R);
    const std::vector<TExportedRun> Repeats = RepeatsOf(R);
    if (!Paths.Json.empty()) Json = ExportJson(Run, Repeats, Clock, System, Compared == &R ? Baseline : nullptr);
    if (!Json.empty() && !Comparison.Json.empty()) Json = WithComparison(Json, Comparison.Json);
    if (Paths.Csv == "-") WriteCsv(Run, Repeats, ToStandardOutput);
    if (Paths.Json == "-") ToStandardOutput(Json);
<<<<<<< HEAD
    WriteExportFiles({FilePath(Paths.Csv), FilePath(Paths.Json)}, Run, Repeats, Json, Beside);
=======
    WriteExportFiles({FilePath(Paths.Csv), FilePath(Paths.Json)}, Run, Repeats, Json);
    if (!FilePath(Paths.Csv).empty()) Written.push_back(Paths.Csv);
>>>>>>> main
  } else {
    TSweepExport Ran;
    for (const TBenchmarkResult& R : M.Results)
      Ran.Ran.push_back({&R.Record(), R.PooledSummary, R.PooledConditions, RepeatsOf(R)});
    Ran.LeftOut = M.LeftOut;
    if (!Paths.Json.empty()) Json = ExportSweepJson(Ran, Clock, System);
    if (!Json.empty() && !Comparison.Json.empty()) Json = WithComparison(Json, Comparison.Json);
    if (Paths.Json == "-") ToStandardOutput(Json);
<<<<<<< HEAD
    WriteSweepFiles({FilePath(Paths.Csv), FilePath(Paths.Json)}, Ran, Json, Beside);
=======
    WriteSweepFiles({FilePath(Paths.Csv), FilePath(Paths.Json)}, Ran, Json);
    if (!FilePath(Paths.Csv).empty())
      for (const TSweepExport::TRan& R : Ran.Ran) Written.push_back(SweepCsvPath(Paths.Csv, R.Summary.Name));
>>>>>>> main
  }
  if (!FilePath(Paths.Json).empty()) Written.push_back(Paths.Json);
  std::fflush(stdout);
  return Written;
}

std::vector<std::string> WriteLogs(const TOutputPaths& Paths, const TMeasurement& M) {
  std::vector<std::string> Written;
  if (Paths.Logs.empty()) return Written;
  for (const TBenchmarkResult& R : M.Results)
    for (const TbufType& Rec : R.Runs)
      for (std::string& Path : SaveLogFiles(Rec, Paths.Logs)) Written.push_back(std::move(Path));
  return Written;
}
