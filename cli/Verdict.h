#pragma once
// A benchmark's repeats against a baseline's, one percentile at a time.
#include <cstddef>
#include <string>
#include <vector>

#include "BenchmarkResult.h"
#include "engine/stats/Baseline.h"
#include "engine/stats/MannWhitney.h"

// The values of percentile I (an index of SummaryPercentiles) that a verdict compares: one per
// repeat, or the single run's.
std::vector<double> RepeatValues(const TBenchmarkResult& Result, std::size_t I);
std::vector<double> RepeatValues(const TBaseline& Baseline, std::size_t I);

// The verdict on percentile I (engine Judge): slower, faster, no clear change, or too few repeats.
TJudgement JudgePercentile(const TBenchmarkResult& Result, const TBaseline& Baseline, std::size_t I);

// Why no percentile can be judged at all: a side without passes has none ("" when both have passes).
std::string NothingToJudge(const TBenchmarkResult& Result, const TBaseline& Baseline);

// Both sides have repeats to judge by.
bool BothRepeated(const TBenchmarkResult& Result, const TBaseline& Baseline);
