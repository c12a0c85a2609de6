#pragma once
// The comparison of an interleaved run's two sides: what differs in how they were measured, how
// many blocks of each the machine disturbed, and the verdict rows over the block pairs.
#include <string>

#include "engine/stats/BenchmarkResult.h"
#include "engine/stats/ComparisonRecord.h"
#include "engine/stats/MeasuredAlike.h"

// Now is side A, Then side B (the baseline), each setup how that side was measured. The benchmarks
// may differ; any other difference is listed and, unless Allow, leaves the rows empty (nothing judged).
TComparisonRecord CompareVersus(const TBenchmarkResult& Now, const TBenchmarkResult& Then,
                                const TMeasureSetup& NowSetup, const TMeasureSetup& ThenSetup, bool Allow,
                                int LogicalCpus);

// What a side is: its benchmark, and where both sides run one benchmark, the library file each
// bound ("DIO_ReadAll() with new/libzarusb.so").
std::string VersusSideName(const TBenchmarkResult& Side, const TBenchmarkResult& Other);
