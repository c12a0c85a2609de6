#pragma once
// How an export's run was measured, read back from its JSON for the check that two measurements
// are alike: the benchmark, the passes of each run, the clock, the machine, the options and the
// conditions as they were granted.
#include <cstdint>
#include <string>

#include "engine/Bench.h"
#include "engine/stats/BenchmarkResult.h"
#include "engine/stats/MeasuredAlike.h"
#include "platform/SystemInfo.h"

// The machine's name as exports write it: Engine.MachineName, or the host name where none is given.
std::string MachineName(const platform::TSystemInfo& System);

// Throws EVelmoraError naming the file when it cannot be read or is no export of one benchmark.
TMeasureSetup ReadExportSetup(const std::string& JsonPath);

// The same of a run of this process, as its export would write it: Rec's options, PassesPerRun,
// the conditions granted, the clock and the machine.
TMeasureSetup RunSetup(const TbufType& Rec, int64_t PassesPerRun, const TRunConditions& Conditions,
                       const platform::TClockInfo& Clock, const platform::TSystemInfo& System);
// The same of a benchmark's result in this process: its first run's options, the passes of each of
// its runs, the conditions every run was granted, this process's clock and machine.
TMeasureSetup ResultSetup(const TBenchmarkResult& Result);
