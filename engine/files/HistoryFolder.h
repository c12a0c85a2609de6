#pragma once
// The earlier sessions of a benchmark kept in a folder: every export of it there (NAME.json, with
// NAME.csv beside it where there is one), read back through the export reader, oldest first.
#include <string>
#include <vector>

#include "engine/stats/Baseline.h"
#include "engine/stats/MeasuredAlike.h"

struct THistorySession {
  std::string Path;
  TBaseline Run;
  TMeasureSetup Setup;
};

struct THistory {
  std::vector<THistorySession> Sessions;  // of the benchmark, by their start, oldest first
  std::vector<std::string> Unread;        // files that are no export that can be read, with why
};

// The exports of Benchmark (compared as names are on the command line: any case, without "()")
// among the .json files directly in Folder. A folder that does not exist holds no sessions; one that
// cannot be listed throws EVelmoraError.
THistory ReadHistory(const std::string& Folder, const std::string& Benchmark);
