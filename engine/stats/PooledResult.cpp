/*
 * Fills a result's pooled conditions and summary. The conditions start as the first run's, and any
 * condition refused in some run replaces the pooled one at the same position. A single run reuses
 * its own summary; several runs are merged by PoolRecords and summarized again.
 */
#include "engine/stats/PooledResult.h"

#include "engine/PooledRecord.h"

void PoolResult(TStageHost& Host, TBenchmarkResult& Result) {
  // Conditions are matched by position, not by key, up to the shorter list.
  Result.PooledConditions = Result.Conditions.front();
  for (const TRunConditions& Run : Result.Conditions)
    for (std::size_t I = 0; I < Run.size() && I < Result.PooledConditions.size(); ++I)
      if (!Run[I].Granted && Result.PooledConditions[I].Granted) Result.PooledConditions[I] = Run[I];
  if (!Result.Repeated()) {
    Result.PooledSummary = Result.Summaries.front();
    return;
  }
  std::vector<const TbufType*> Runs;
  for (const TbufType& Rec : Result.Runs) Runs.push_back(&Rec);
  Result.Pooled = PoolRecords(Host, Runs);
  Result.PooledSummary = SummarizeRecord(Result.Pooled, Result.Kind);
}
