#pragma once
// The table of a benchmark's figures that velmora-run prints, with a baseline's where there is one.
#include <string>

#include "engine/stats/Baseline.h"
#include "engine/stats/BenchmarkResult.h"

// Every duration in µs with three decimals and the given separator. One run: each figure, and each
// percentile with its 95 % interval. Several repeats: each figure's median over the repeats and
// their range. With a baseline: its figures (the median of its repeats where it has several), the
// change and, for one run, the sampling-noise marks; the verdicts follow in the comparison's table.
std::string ResultTable(const TBenchmarkResult& Result, const TBaseline* Baseline, char Separator);
