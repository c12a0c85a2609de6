#pragma once
// The files of the command line: the export (JSON and CSV, or standard output for "-"), the
// comparison's summary and the window's two logs of each run, all written all or none.
#include <string>
#include <vector>

#include "Measurement.h"
#include "engine/files/ResultExport.h"
#include "engine/stats/Baseline.h"

struct TOutputPaths {
  std::string Json;  // "" none, "-" standard output
  std::string Csv;
  std::string Logs;     // a folder
  std::string Summary;  // the comparison as Markdown
};

// One benchmark that ran (Sweep false) gives Run Details' export of it: NAME.json and NAME.csv,
// with repeats where it ran more than once. Several, or a sweep, give the sweep's JSON and a CSV
// per benchmark (the CSV's name with "_<benchmark>" before its extension). Compared is the
// result the baseline was compared with (nullptr for none). A comparison goes into the JSON and the
// summary. Two CSVs of a sweep with one benchmark's name (a benchmark against itself on another
// library) are told apart by "_B" after the second one's name. The logs of every run, as "Save Log
// Files" writes them, go into Paths.Logs. Every file is written together: all appear, or none
// changes (WriteFilesTogether). Throws std::runtime_error naming the file that could not be
// written and saying which were and were not. Returns the files written. JsonOut, where given,
// receives the JSON export's text (built even when no file takes it), for the results store.
std::vector<std::string> WriteOutputs(const TOutputPaths& Paths, const TMeasurement& M, bool Sweep,
                                      const TBenchmarkResult* Compared, const TBaseline* Baseline,
                                      const TComparisonTexts& Comparison = {}, std::string* JsonOut = nullptr);
