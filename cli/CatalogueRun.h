#pragma once
// The catalogue's benchmarks run as the window's run buttons run them, without a window: a time
// line before each and after it, a benchmark whose device is missing refused, each run into its
// record in Engine.BenchRecords.
#include <vector>

#include "engine/Engine.h"
#include "engine/RunObserver.h"
#include "engine/RunRequest.h"

// The request for the benchmark at Index of the catalogue: its name and probe, and Base's passes,
// options and conditions.
TRunRequest CatalogueRequest(const TRunRequest& Base, int Index);
// Runs it; false, with nothing run, when its device is missing. Errors leave as ExecuteRun's do.
bool RunCatalogued(const TRunRequest& Base, int Index, TRunObserver& Observer);
// "Run All Benchmarks": every benchmark in catalogue order, each Ran or Refused. An error ends
// the sweep.
std::vector<TSweepStep> RunSweep(const TRunRequest& Base, TRunObserver& Observer);
