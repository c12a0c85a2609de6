#pragma once
// A run without a comparison as a Markdown summary, the form CI systems show on a job's page: the
// benchmark's passes and its p50 and p99 in one line, the library file and the machine, then every
// percentile of all its passes with its 95 % interval.
#include <string>

#include "engine/stats/BenchmarkResult.h"

// Durations in µs with three decimals and the given separator; Machine names where it ran.
std::string RunMarkdown(const TBenchmarkResult& Result, const std::string& Machine, char DecimalSeparator);
