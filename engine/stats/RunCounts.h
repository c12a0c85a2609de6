#pragma once
// How many runs and passes a side of a comparison holds, in words.
#include <string>

#include "engine/stats/BenchmarkResult.h"

// "12 blocks of 1000 passes, 0 failed", "5 repeats of 2000 passes, 3 failed", "1 run of 500 passes, 0 failed".
std::string RunCountText(const TBenchmarkResult& Result);
