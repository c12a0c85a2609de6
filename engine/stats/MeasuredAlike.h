#pragma once
// What has to be alike for two measurements to be compared: the benchmark, the passes of each run,
// the clock and its tick, the machine, and every option and condition as it was granted. A
// difference is listed with both sides' values; nothing is compared that was measured differently
// unless the user allows it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/RunConditions.h"
#include "engine/stats/ComparisonRecord.h"

struct TMeasureSetup {
  std::string Benchmark;
  int64_t PassesPerRun = 0;  // of each repeat (or block)
  std::string ClockSource;
  int64_t TicksPerSecond = 0;
  std::string Machine;  // the machine's name (--machine), its host name unless named
  std::string CpuModel;
  bool HighPriorityRequested = false;
  bool HighPriorityObtained = false;
  bool RandomDelays = false;
  bool ProcessMessages = false;
  TRunConditions Conditions;  // as asked for and granted
};

// Every difference between Now and Then, in a fixed order; the benchmark only where SameBenchmark.
std::vector<TSetupDifference> SetupDifferences(const TMeasureSetup& Now, const TMeasureSetup& Then,
                                               bool SameBenchmark = true);
