#pragma once
// A benchmark's runs taken together: the conditions every run was granted and, with several runs,
// all their passes in one record with its summary.
#include "engine/StageHost.h"
#include "engine/stats/BenchmarkResult.h"

// Sets Result's pooled record, summary and conditions from its runs (at least one). A condition
// counts as granted only where every run had it granted. Throws EVelmoraError as PoolRecords does.
void PoolResult(TStageHost& Host, TBenchmarkResult& Result);
