/*
 * Adapts benchmark results to the export's types and writes a sweep with its comparison.
 * ExportedRun, ExportedRepeats and SweepOf store pointers to records held inside the results, so
 * the results must outlive what they build. SweepJsonWith renders the JSON, which WriteSweepExport
 * then writes with the CSVs and the summary in one step.
 */
#include "engine/files/ResultExport.h"

#include "engine/files/ComparisonJson.h"
#include "engine/files/ComparisonMarkdown.h"
#include "platform/SystemInfo.h"

TExportedRun ExportedRun(const TBenchmarkResult& R) {
  return {&R.Record(), R.PooledSummary, R.PooledConditions, R.Side, R.Library};
}

std::vector<TExportedRun> ExportedRepeats(const TBenchmarkResult& R) {
  std::vector<TExportedRun> Repeats;
  // A single run gives no repeats, so the CSV has no repeat column and the JSON no "repeats" list.
  if (!R.Repeated()) return Repeats;
  // Side and library stay default on each repeat; only the top-level run carries them.
  for (std::size_t K = 0; K < R.Runs.size(); ++K) Repeats.push_back({&R.Runs[K], R.Summaries[K], R.Conditions[K]});
  return Repeats;
}

TSweepExport SweepOf(const std::vector<TBenchmarkResult>& Results, const std::vector<TSweepExport::TLeftOut>& LeftOut) {
  TSweepExport Sweep;
  for (const TBenchmarkResult& R : Results)
    Sweep.Ran.push_back({&R.Record(), R.PooledSummary, R.PooledConditions, ExportedRepeats(R), R.Side, R.Library});
  Sweep.LeftOut = LeftOut;
  return Sweep;
}

TComparisonTexts ComparisonTexts(const TComparisonRecord& C, char Sep) {
  return {ComparisonJson(C), ComparisonMarkdown(C, Sep)};
}

std::string SweepJsonWith(const TSweepExport& Sweep, const std::string& ComparisonObject) {
  const std::string Json = ExportSweepJson(Sweep, platform::MeasureClock(), platform::ReadSystemInfo());
  // An empty comparison returns the text untouched; otherwise WithComparison parses it and
  // serialises it again.
  return ComparisonObject.empty() ? Json : WithComparison(Json, ComparisonObject);
}

std::vector<std::string> WriteSweepExport(const TExportPaths& Paths, const std::string& SummaryPath,
                                          const TSweepExport& Sweep, const std::string& Json,
                                          const std::string& Markdown) {
  std::vector<std::string> Written;
  std::vector<TFileToWrite> Beside;
  if (!SummaryPath.empty()) {
    // The lambda refers to Markdown, which stays alive until WriteSweepFiles returns below.
    Beside.push_back({SummaryPath, [&Markdown](const auto& Sink) { Sink(Markdown); }});
    Written.push_back(SummaryPath);
  }
  // If this throws, Written is never returned, so no path is reported for a failed write.
  WriteSweepFiles(Paths, Sweep, Json, Beside);
  if (!Paths.Csv.empty())
    for (std::string& Path : SweepCsvPaths(Paths.Csv, Sweep)) Written.push_back(std::move(Path));
  if (!Paths.Json.empty()) Written.push_back(Paths.Json);
  return Written;
}
