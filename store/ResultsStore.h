#pragma once
// Where sessions are kept: an SQLite file on one machine, or a lab's PostgreSQL server, one interface
// over both. Opening migrates the schema to this program's version.
#include <memory>
#include <string>
#include <vector>

#include "store/SqlDatabase.h"
#include "store/StoredSession.h"

// One stored session as the list shows it.
struct TSessionLine {
  std::string StartedUtc;
  std::string Machine;
  std::string Benchmark;
  std::string Kind;
  std::optional<std::string> LibrarySha256;
  std::optional<int64_t> P50Ns;
  std::optional<int64_t> P99Ns;
  std::optional<std::string> Verdict;
  std::optional<std::string> GateOutcome;
};

// A session of the history (recorded by --record, or imported) with the export it came from.
struct TRecordedSession {
  std::string Key;
  std::string Machine;
  std::string StartedUtc;
  std::string ExportJson;
};

// A session as the trend page draws it: p50, p99 and p99.9 with their intervals.
struct TTrendRow {
  std::string Key;
  std::string Machine;
  std::string Benchmark;
  std::string StartedUtc;
  std::optional<std::string> LibrarySha256;
  std::optional<std::string> GateOutcome;
  std::vector<TStoredPercentile> Percentiles;
};

class TResultsStore {
 public:
  // Takes an open database and migrates it. Throws EStoreError.
  explicit TResultsStore(std::unique_ptr<TSqlDatabase> Db);
  // Stores Sessions in one transaction: all, or none. A session already there (the same key) is
  // left as it is. Gives how many were new. Throws EStoreError.
  int Add(const std::vector<TStoredSession>& Sessions);
  // The sessions of Benchmark (all for an empty name; compared as stored), oldest first.
  std::vector<TSessionLine> Sessions(const std::string& Benchmark);
  // The history's sessions of Benchmark (named exactly as stored), oldest first.
  std::vector<TRecordedSession> Recorded(const std::string& Benchmark);
  // Every session that started, by machine, benchmark and start, with its p50, p99 and p99.9.
  std::vector<TTrendRow> TrendRows();
  int SchemaVersionFound() const { return Found_; }

 private:
  std::unique_ptr<TSqlDatabase> Db_;
  int Found_ = 0;
};
