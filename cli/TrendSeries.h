#pragma once
// The trend page's figures from the store's sessions: one series per machine and benchmark, each
// session with its driver build (the library file's hash) and whether a gate tripped on it, and the
// places where p50, p99 or p99.9 moved, each named by the build after which it moved.
#include <optional>
#include <string>
#include <vector>

#include "ChangePoints.h"
#include "store/ResultsStore.h"

// The percentiles the page draws, as the export keys them.
inline const std::vector<std::string> TrendPercentiles = {"50", "99", "99.9"};

struct TTrendChange {
  std::string Percentile;
  std::size_t Index = 0;  // the session where the new level begins
  double BeforeNs = 0.0;
  double AfterNs = 0.0;
  std::optional<std::string> Build;          // the build after which the series moved
  std::optional<std::string> PreviousBuild;  // the build before it, where the build changed there
  bool NewBuild = false;                     // a new build came within two sessions of the change
  bool Slower() const { return AfterNs > BeforeNs; }
};

struct TTrendSeries {
  std::string Id;  // a stable name for its files, from the machine and the benchmark (never their text)
  std::string Machine;
  std::string Benchmark;
  std::vector<const TTrendRow*> Sessions;  // oldest first
  std::vector<TTrendChange> Changes;
  int GateTrips = 0;
  int Builds = 0;
};

// Rows must be ordered by machine, benchmark and start (as TrendRows gives them) and outlive the result.
std::vector<TTrendSeries> TrendSeriesOf(const std::vector<TTrendRow>& Rows, const TChangeRule& Rule = {});

// A session's figure of Percentile; nothing where it has none.
const TStoredPercentile* TrendFigure(const TTrendRow& Row, const std::string& Percentile);

// Whether any gate tripped on the session.
bool GateTripped(const TTrendRow& Row);
