#pragma once
// The line a comparison says about how many of a side's runs the rest of the machine disturbed.
#include <string>

#include "engine/stats/BenchmarkResult.h"

// "3 of 12 blocks of A (DIO_ReadAll() with new/libzarusb.so) disturbed (...)": What names the runs
// ("blocks", "repeats"), Name the side, LogicalCpus the machine's processors (the load that counts as
// disturbing).
std::string DisturbedNote(const TBenchmarkResult& Result, const char* What, const std::string& Name, int LogicalCpus);
