#pragma once
// The earlier sessions of a benchmark kept in a folder: every export of it there (NAME.json, with
// NAME.csv beside it where there is one), read back through the export reader, oldest first; and
// today's session written into it.
#include <cstdint>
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
  std::vector<THistorySession> Sessions;  // of the benchmark, by their start, oldest first, each once
  std::vector<std::string> Unread;        // entries that could not be read, or are no export, with why
  std::vector<std::string> Duplicates;    // files holding a session already read from another file
  std::vector<std::string> Future;        // sessions that started after the moment given, left out
};

// An export larger than this is no session of a history (a session's JSON is a few kilobytes, and no export is read
// beyond 16 MB).
inline constexpr int64_t MaxHistoryFileBytes = 16LL << 20;

// The exports of Benchmark (compared as names are on the command line: any case, without "()")
// among the .json files directly in Folder; files that name another benchmark near their start are
// passed over unparsed. A session started after NowUnixMs is left out (and named), as is a second
// copy of one. An entry that cannot be read is listed, never thrown. A folder that does not exist,
// or cannot be listed, throws EVelmoraError.
THistory ReadHistory(const std::string& Folder, const std::string& Benchmark, int64_t NowUnixMs);

// Sorts History's sessions by their start, oldest first, and leaves out (listing them) those started
// after NowUnixMs and second copies of one session: the rule for a history from anywhere.
void KeepEachSessionOnce(THistory& History, int64_t NowUnixMs);

// Writes Json, today's export of Benchmark started at StartedUnixMs, into Folder under a new name
// (the benchmark and the start, UTC); gives the path. Throws std::runtime_error naming the file.
std::string RecordSession(const std::string& Folder, const std::string& Benchmark, int64_t StartedUnixMs,
                          const std::string& Json);
