#pragma once
// A run's export: the passes as CSV and the summary, with what was measured and how, as JSON.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Bench.h"
#include "engine/RunConditions.h"
#include "engine/files/FileSet.h"
#include "engine/stats/Baseline.h"
#include "engine/stats/RunSummary.h"
#include "platform/FileIdentity.h"
#include "platform/SystemInfo.h"

// A run to export: its record, the summary of that record and the conditions it was asked to hold
// beyond the window's options (none from the window). The summary's TicksPerSecond, the rate of
// the counter that timed the record, times the CSV as it times the JSON.
struct TExportedRun {
  const TbufType* Rec = nullptr;
  TRunSummary Summary;
  TRunConditions Conditions = {};
  std::string Side = {};                                // "A" or "B" of an interleaved run: its runs are blocks
  std::optional<platform::TFileIdentity> Library = {};  // the device-library file measured
};

// The CSV text of one run, or of a series of runs of one benchmark (Repeats non-empty), handed to
// Out in chunks of about a megabyte. One run: the header pass,start_us,end_us,duration_ns,status
// and one row per pass in pass order. A series: the header repeat,pass,start_us,end_us,duration_ns,status,
// (block,... for a side of an interleaved run), then each repeat's passes, numbered from 0 and timed from that repeat's
// own first reading; repeats are numbered from 0. Times are counter ticks written exactly (µs with three decimals,
// whole ns). A pass that failed before its first counter reading was never timed: its start_us
// and end_us are empty.
void WriteCsv(const TExportedRun& Run, const std::vector<TExportedRun>& Repeats,
              const std::function<void(std::string_view)>& Out);

// The JSON text of one run, or of a series: the record and its summary, its options and usage,
// the clock and machine it ran on, the baseline it was compared with (nullptr for none), and
// "conditions" (each one asked for: requested, granted, refusal) where Run has any. For a series,
// Run is all the repeats' passes pooled in one record, and "repeats" lists each repeat's own
// figures, options, usage and conditions.
std::string ExportJson(const TExportedRun& Run, const std::vector<TExportedRun>& Repeats,
                       const platform::TClockInfo& Clock, const platform::TSystemInfo& System,
                       const TBaseline* Baseline);

// Where an export's files go; an empty path leaves that file out.
struct TExportPaths {
  std::string Csv;
  std::string Json;
};
// Base.csv and Base.json.
TExportPaths ExportPathsOf(const std::string& Base);

// The CSV (WriteCsv) and the JSON text Json, together: every file asked for appears, or none
// changes (WriteFilesTogether). Throws std::runtime_error naming the file that failed.
// Beside: files written in the same step (a comparison's summary).
void WriteExportFiles(const TExportPaths& Paths, const TExportedRun& Run, const std::vector<TExportedRun>& Repeats,
                      const std::string& Json, const std::vector<TFileToWrite>& Beside = {});

// A name kept to letters, digits, '-' and '_' (anything else becomes '_'), so that it can never
// change the folder a file goes to.
std::string SafeFileName(const std::string& Name);

// A sweep over several benchmarks: each one that ran with its record and summary, and each one
// left out with the reason.
struct TSweepExport {
  struct TRan {
    const TbufType* Rec;  // for a series, all its repeats' passes pooled
    TRunSummary Summary;
    TRunConditions Conditions = {};
    std::vector<TExportedRun> Repeats = {};  // empty for a single run
    std::string Side = {};
    std::optional<platform::TFileIdentity> Library = {};
  };
  struct TLeftOut {
    std::string Benchmark;
    std::string Reason;
  };
  std::vector<TRan> Ran;
  std::vector<TLeftOut> LeftOut;
};
// {"benchmarks": [ExportJson's object of each that ran], "left_out": [{"benchmark", "reason"}]}
std::string ExportSweepJson(const TSweepExport& Sweep, const platform::TClockInfo& Clock,
                            const platform::TSystemInfo& System);
// The CSV of one benchmark of a sweep whose CSV path is CsvPath: CsvPath without a typed ".csv",
// then "_<benchmark>.csv" (with a repeat column for a series).
std::string SweepCsvPath(const std::string& CsvPath, const std::string& Benchmark);
// The CSV of each benchmark of Sweep that ran, in its order: SweepCsvPath of CsvPath, the second of two
// with one benchmark's name (a benchmark against itself on another library) with "_B" after it.
std::vector<std::string> SweepCsvPaths(const std::string& CsvPath, const TSweepExport& Sweep);
// The JSON at Paths.Json and a CSV per benchmark that ran (SweepCsvPath of Paths.Csv), together:
// all appear, or none changes. An empty path leaves those files out.
// The CSVs are named by SweepCsvPaths. Beside: files written in the same step.
void WriteSweepFiles(const TExportPaths& Paths, const TSweepExport& Sweep, const std::string& Json,
                     const std::vector<TFileToWrite>& Beside = {});

// An export's JSON text (a run's or a sweep's) with the comparison object (ComparisonJson's text)
// added at its top level as "comparison".
std::string WithComparison(const std::string& ExportJson, const std::string& ComparisonObject);
