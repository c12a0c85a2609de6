#include "Outputs.h"

#include <algorithm>
#include <cctype>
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

// The CSV's name without ".csv" in any case, as a sweep's base.
std::string CsvBase(const std::string& Path) {
  if (Path.size() < 4) return Path;
  std::string Tail = Path.substr(Path.size() - 4);
  std::transform(Tail.begin(), Tail.end(), Tail.begin(), [](unsigned char C) { return std::tolower(C); });
  return Tail == ".csv" ? Path.substr(0, Path.size() - 4) : Path;
}

}  // namespace

void WriteExports(const TOutputPaths& Paths, const TMeasurement& M, bool Sweep, const TBenchmarkResult* Compared,
                  const TBaseline* Baseline, const TComparisonFiles& Comparison) {
  if (Paths.Json.empty() && Paths.Csv.empty() && Paths.Summary.empty()) return;
  const platform::TClockInfo Clock = platform::MeasureClock();
  const platform::TSystemInfo System = platform::ReadSystemInfo();
  std::vector<TFileToWrite> Files;
  std::string Json;
  if (!Sweep) {
    const TBenchmarkResult& R = M.Results.front();
    const TExportedRun Run = RunOf(R);
    const std::vector<TExportedRun> Repeats = RepeatsOf(R);
    if (!Paths.Json.empty()) Json = ExportRunJson(Run, Repeats, Clock, System, Compared == &R ? Baseline : nullptr);
    if (Paths.Csv == "-") WriteRunCsv(Run, Repeats, ToStandardOutput);
    if (!Paths.Csv.empty() && Paths.Csv != "-")
      Files.push_back({Paths.Csv, [Run, Repeats](const auto& Sink) { WriteRunCsv(Run, Repeats, Sink); }});
  } else {
    TSweepExport Ran;
    for (const TBenchmarkResult& R : M.Results)
      Ran.Ran.push_back({&R.Record(), R.PooledSummary, R.PooledConditions, RepeatsOf(R)});
    Ran.LeftOut = M.LeftOut;
    if (!Paths.Json.empty()) Json = ExportSweepJson(Ran, Clock, System);
    std::vector<std::string> Used;
    if (!Paths.Csv.empty())
      for (const TSweepExport::TRan& R : Ran.Ran) {
        const TExportedRun Run{R.Rec, R.Summary, R.Conditions};
        std::string Path = SweepCsvPath(CsvBase(Paths.Csv), R.Summary.Name);
        if (std::find(Used.begin(), Used.end(), Path) != Used.end())
          Path = SweepCsvPath(CsvBase(Paths.Csv), R.Summary.Name + " B");
        Used.push_back(Path);
        Files.push_back({Path,
                         [Run, Repeats = R.Repeats](const auto& Sink) { WriteRunCsv(Run, Repeats, Sink); }});
      }
  }
  if (!Json.empty() && !Comparison.Json.empty()) Json = WithComparison(Json, Comparison.Json);
  if (!Paths.Summary.empty())
    Files.push_back({Paths.Summary, [&Comparison](const auto& Sink) { Sink(Comparison.Markdown); }});
  if (Paths.Json == "-") ToStandardOutput(Json);
  if (!Paths.Json.empty() && Paths.Json != "-")
    Files.push_back({Paths.Json, [&Json](const auto& Sink) { Sink(Json); }});
  if (!Files.empty()) WriteFilesTogether(Files);
  std::fflush(stdout);
}

void WriteLogs(const TOutputPaths& Paths, const TMeasurement& M) {
  if (Paths.Logs.empty()) return;
  for (const TBenchmarkResult& R : M.Results)
    for (const TbufType& Rec : R.Runs) SaveLogFiles(Rec, Paths.Logs);
}
