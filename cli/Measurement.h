#pragma once
// The runs of the command line: named benchmarks one after the other, each repeated in a row, or
// sweeps of the whole catalogue as "Run All Benchmarks" makes them.
#include <vector>

#include "DeviceSetup.h"
#include "TerminalHost.h"
#include "engine/RunRequest.h"
#include "engine/files/RunExport.h"
#include "engine/stats/BenchmarkResult.h"

struct TMeasurement {
  std::vector<TBenchmarkResult> Results;        // in the order run
  std::vector<TSweepExport::TLeftOut> LeftOut;  // benchmarks a sweep refused, with the reason
};

// What the progress bar and an interrupt say while a result's runs are pooled (nothing for one run).
void AnnouncePooling(TTerminalHost& Host, const TBenchmarkResult& Result);
// Each run's passes together (several runs), and the conditions every run was granted.
void Pool(TTerminalHost& Host, TBenchmarkResult& Result);

// Runs Indices (All false) or the catalogue (All true) Repeats times, each as Base asks, then
// pools the passes of each benchmark that ran more than once. An error, or an interrupt, leaves as
// EVelmoraError.
TMeasurement Measure(TTerminalHost& Host, const TRunRequest& Base, const std::vector<int>& Indices, bool All,
                     int Repeats, const TDeviceSetup& Setup);
