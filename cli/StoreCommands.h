#pragma once
// velmora-run's results store: each session of a run kept in it, its sessions listed, a folder of
// exports loaded into it. Built only with the store (not on Windows).
#include <memory>
#include <optional>
#include <string>

#include "engine/files/HistoryFolder.h"
#include "store/ResultsStore.h"

// --store's URL as given, or, for none, sqlite: and results.sqlite in velmora's folder under the
// user's data folder (the folder made where missing). Throws std::runtime_error.
std::string StoreUrl(const std::string& Given);

// What the program says of a store: its URL, which never carries a password.
std::string StoreName(const std::string& Url);

// Prints each stored session of Benchmark (all for empty) on a line of its own; gives the exit status.
int ListSessions(const std::string& Url, const std::string& Benchmark);

// Loads every .json export directly in Folder; gives the exit status.
int ImportExports(const std::string& Url, const std::string& Folder);

// --history store: the history kept in the store at Url, for Benchmark. Throws EVelmoraError naming
// the store and why it cannot be read.
THistory StoreHistory(const std::string& Url, const std::string& Benchmark, int64_t NowUnixMs);

// --record into the store at Url: the session of Benchmark in the run's export (its JSON text) joins
// the history, stored first where it is not yet. Gives what went wrong; empty when it was recorded.
std::string RecordInStore(const std::string& Url, const std::string& ExportJson, const std::string& Benchmark);

// A run's store: opened before the run, so that one that cannot be reached is said at once.
class TRunStore {
 public:
  // Opens Url; a failure is said and kept, and the run goes on.
  explicit TRunStore(const std::string& Url);
  ~TRunStore();
  // Stores the sessions of the run's export (its JSON text); false (and said) when they could not be.
  bool Keep(const std::string& ExportJson);
  bool Failed() const { return Failed_; }

 private:
  std::string Url_;
  std::unique_ptr<TResultsStore> Store_;
  bool Failed_ = false;
};
