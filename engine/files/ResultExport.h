#pragma once
// Benchmarks' results as the export writes them: a result as the export's run with its repeats (or
// blocks), several results as a sweep, and a sweep's files with a comparison (an interleaved run's
// two sides included): the JSON with the comparison, a CSV per result and the comparison's summary.
#include <string>
#include <vector>

#include "engine/files/RunExport.h"
#include "engine/stats/BenchmarkResult.h"
#include "engine/stats/ComparisonRecord.h"

// The pooled record (or the one run), its summary and conditions.
TExportedRun ExportedRun(const TBenchmarkResult& Result);
// Each run of a result that ran more than once; none for one run.
std::vector<TExportedRun> ExportedRepeats(const TBenchmarkResult& Result);
// Results (which must outlive the sweep) in their order, and what was left out.
TSweepExport SweepOf(const std::vector<TBenchmarkResult>& Results,
                     const std::vector<TSweepExport::TLeftOut>& LeftOut = {});

// A comparison as the files hold it: the JSON's "comparison" object and the Markdown summary.
struct TComparisonTexts {
  std::string Json;
  std::string Markdown;
};
TComparisonTexts ComparisonTexts(const TComparisonRecord& Comparison, char DecimalSeparator);

// The sweep's JSON, measured on this process's clock and machine, with ComparisonJson as its
// "comparison" where that is not empty.
std::string SweepJsonWith(const TSweepExport& Sweep, const std::string& ComparisonJson);

// Json at Paths.Json, a CSV per result (SweepCsvPaths of Paths.Csv) and Markdown at SummaryPath, all
// together (WriteSweepFiles); an empty path leaves that file out. Returns the files written: the
// summary, the CSVs, the JSON. Throws std::runtime_error naming the file that could not be written.
std::vector<std::string> WriteSweepExport(const TExportPaths& Paths, const std::string& SummaryPath,
                                          const TSweepExport& Sweep, const std::string& Json,
                                          const std::string& Markdown);
