#pragma once
// The comparison of an interleaved run's two sides: what differs in how they were measured, how
// many blocks of each the machine disturbed, and the verdict rows over the block pairs.
#include <string>

#include "engine/stats/BenchmarkResult.h"
#include "engine/stats/ComparisonRecord.h"
#include "engine/stats/MeasuredAlike.h"

// Now is side A, Then side B (the baseline), ThenName what B is ("NOP", "DIO_ReadAll() with PATH"),
// each setup how that side was measured. The benchmarks may differ; any other difference is listed
// and, unless Allow, leaves the rows empty (nothing judged).
TComparisonRecord CompareVersus(const TBenchmarkResult& Now, const TBenchmarkResult& Then, const std::string& ThenName,
                                const TMeasureSetup& NowSetup, const TMeasureSetup& ThenSetup, bool Allow,
                                int LogicalCpus);
