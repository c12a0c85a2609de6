#pragma once
// The conditions the machine imposes on the processor a run's passes run on (platform/
// ProcessorConditions.h), as run conditions that the export keeps and the check that two runs were
// measured alike compares, and the warnings for those known to add noise. Nothing is refused.
#include <optional>
#include <string>
#include <vector>

#include "engine/RunConditions.h"
#include "platform/ProcessorConditions.h"

// One condition per reading the system gave, each with its Value: "cpu_governor" (powersave),
// "cpu_frequency_khz" (800000 to 3600000), "cpu_turbo" (on, off), "cpu_smt_siblings_online" (none,
// or the list), "cpu_isolated" (isolcpus and nohz_full, isolcpus, nohz_full, no), "clock_source".
TRunConditions MachineConditions(const platform::TProcessorConditions& P);

// A line for each condition known to add noise: a governor other than performance, a clock source
// other than tsc where the processor has a TSC.
std::vector<std::string> MachineWarnings(const platform::TProcessorConditions& P);

// The conditions of the processor the passes will run on: Cpu where one is asked for, else the one
// the calling thread is on now; read from the system's own files.
platform::TProcessorConditions ReadRunProcessor(std::optional<int> Cpu);
