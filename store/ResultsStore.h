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

class TResultsStore {
 public:
  // Takes an open database and migrates it. Throws EStoreError.
  explicit TResultsStore(std::unique_ptr<TSqlDatabase> Db);
  // Stores Sessions in one transaction: all, or none. A session already there (the same key) is
  // left as it is. Gives how many were new. Throws EStoreError.
  int Add(const std::vector<TStoredSession>& Sessions);
  // The sessions of Benchmark (all for an empty name; compared as stored), oldest first.
  std::vector<TSessionLine> Sessions(const std::string& Benchmark);
  int SchemaVersionFound() const { return Found_; }

 private:
  std::unique_ptr<TSqlDatabase> Db_;
  int Found_ = 0;
};
