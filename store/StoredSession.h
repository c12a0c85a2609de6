#pragma once
// One session as the store keeps it: one velmora-run's run of one benchmark, its repeats together.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TStoredPercentile {
  std::string Key;  // "50", "99.9", as the export names it
  int64_t ValueNs = 0;
  std::optional<int64_t> LowNs;  // the 95 % interval; an end the sample was too small for is empty
  std::optional<int64_t> HighNs;
};

// A device-library file the session measured, as its export names it.
struct TStoredLibrary {
  std::string Path;
  std::optional<int64_t> SizeBytes;
  std::optional<std::string> ModifiedUtc;
  std::string Sha256;
  std::optional<std::string> FileVersion;  // where the system gives one (a Windows version resource)
};

struct TStoredSession {
  std::string Key;      // unique: the machine, the benchmark, its UTC start and its place in the export
  std::string Machine;  // the --machine name, else the host's
  std::string Host;
  std::string CpuModel;
  std::optional<int64_t> LogicalCpus;
  std::string Os;      // the system's name: "Linux", "Windows"
  std::string Kernel;  // its release, "6.1.0-18-amd64"
  std::string Benchmark;
  std::string Kind = "short";
  std::string StartedUtc;  // 2026-12-17T04:05:06.789Z; empty when the run did not start
  int64_t Passes = 0;
  int64_t Failed = 0;
  int64_t Repeats = 1;
  std::string OptionsJson;      // the export's "options"
  std::string ConditionsJson;   // the export's "conditions" (as granted); "{}" for none
  std::string FailedJson;       // failed passes by status: {"status": count}, status 0 left out
  std::string DisturbanceJson;  // the export's "run": processors, switches, faults, load
  std::optional<std::string> LibrarySha256;
  std::optional<std::string> ComparisonMode;  // "baseline", "versus", "history"
  std::optional<std::string> Verdict;         // the comparison's p99 verdict
  std::optional<std::string> GateOutcome;     // each gate's rule and outcome
  std::optional<std::string> ComparisonJson;
  std::vector<TStoredPercentile> Percentiles;
  std::vector<TStoredLibrary> Libraries;
  std::optional<std::string> HistogramJson;  // the export's "histogram", where it has one
  bool Recorded = false;                     // part of the history that --history store reads
  std::string ExportJson;                    // the whole export the session came from
};
