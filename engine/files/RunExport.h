#pragma once
// A run's export: the passes as CSV and the summary, with what was measured and how, as JSON.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/stats/Baseline.h"
#include "engine/Bench.h"
#include "engine/RunConditions.h"
#include "engine/stats/RunSummary.h"
#include "platform/SystemInfo.h"

// The CSV text, handed to Out in chunks of about a megabyte: the header
// pass,start_us,end_us,duration_ns,status and one row per pass in pass order. Times are this
// process's counter ticks written exactly (µs with three decimals, whole ns). A pass that failed
// before its first counter reading was never timed: its start_us and end_us are empty.
void WriteCsv(const TbufType& Rec, const std::function<void(std::string_view)>& Out);

// The JSON text of a record, its summary, the clock and machine it ran on, and the baseline it
// was compared with (nullptr for none).
std::string ExportJson(const TbufType& Rec, const TRunSummary& Summary, const platform::TClockInfo& Clock,
                       const platform::TSystemInfo& System, const TBaseline* Baseline);

// Writes Base.csv and Base.json together: both appear, or neither changes (WriteFilesTogether).
// Throws std::runtime_error naming the file that failed.
void WriteExportFiles(const std::string& Base, const TbufType& Rec, const std::string& Json);

// A run with the conditions it was asked to hold beyond the window's options (none from the window).
struct TExportedRun {
  const TbufType* Rec = nullptr;
  TRunSummary Summary;
  TRunConditions Conditions;
};

// The CSV of several runs of one benchmark in a row: the header
// repeat,pass,start_us,end_us,duration_ns,status, then each repeat's passes as WriteCsv writes them,
// numbered from 0 and timed from that repeat's own first reading; repeats are numbered from 0.
void WriteRepeatsCsv(const std::vector<const TbufType*>& Repeats, const std::function<void(std::string_view)>& Out);

// The JSON of one run, or of a series of runs of one benchmark. The top level is ExportJson's object
// of Run, with "conditions" (each one asked for: requested, granted, refusal) where Run has any. For a
// series, Run is all the repeats' passes pooled in one record, and "repeats" lists each repeat's own
// figures, options, run conditions and conditions.
std::string ExportRunJson(const TExportedRun& Run, const std::vector<TExportedRun>& Repeats,
                          const platform::TClockInfo& Clock, const platform::TSystemInfo& System,
                          const TBaseline* Baseline);
// The CSV of a run: WriteRepeatsCsv of its repeats for a series, else WriteCsv of its record.
void WriteRunCsv(const TExportedRun& Run, const std::vector<TExportedRun>& Repeats,
                 const std::function<void(std::string_view)>& Out);
// Base.csv (the repeats' CSV for a series) and Base.json together: both appear, or neither changes.
void WriteRunFiles(const std::string& Base, const TExportedRun& Run, const std::vector<TExportedRun>& Repeats,
                   const std::string& Json);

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
  };
  struct TLeftOut {
    std::string Benchmark;
    std::string Reason;
  };
  std::vector<TRan> Ran;
  std::vector<TLeftOut> LeftOut;
};
// {"benchmarks": [ExportRunJson's object of each that ran], "left_out": [{"benchmark", "reason"}]}
std::string ExportSweepJson(const TSweepExport& Sweep, const platform::TClockInfo& Clock,
                            const platform::TSystemInfo& System);
// The CSV of one benchmark of a sweep exported as Base: Base_<benchmark>.csv (with a repeat column for
// a series).
std::string SweepCsvPath(const std::string& Base, const std::string& Benchmark);
// Base.json and a CSV per benchmark that ran, together: all appear, or none changes.
void WriteSweepFiles(const std::string& Base, const TSweepExport& Sweep, const std::string& Json);

// An export's JSON text (a run's or a sweep's) with the comparison object (ComparisonJson's text)
// added at its top level as "comparison".
std::string WithComparison(const std::string& ExportJson, const std::string& ComparisonObject);
