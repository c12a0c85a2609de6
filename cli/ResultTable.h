#pragma once
// The table of a benchmark's figures that velmora-run prints, with a baseline's where there is one.
#include <string>

#include "BenchmarkResult.h"
#include "engine/stats/Baseline.h"

// Every duration in µs with three decimals and the given separator. One run: each figure, and each
// percentile with its 95 % interval. Several repeats: each figure's median over the repeats and
// their range. With a baseline: its figures, the change, the sampling-noise marks (one run) and,
// where both sides have repeats, a verdict per percentile.
std::string ResultTable(const TBenchmarkResult& Result, const TBaseline* Baseline, char Separator);
