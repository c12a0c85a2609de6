#include "engine/stats/VersusComparison.h"

#include "engine/stats/ComparisonRows.h"
#include "engine/stats/DisturbedNote.h"

TComparisonRecord CompareVersus(const TBenchmarkResult& Now, const TBenchmarkResult& Then, const std::string& ThenName,
                                const TMeasureSetup& NowSetup, const TMeasureSetup& ThenSetup, bool Allow,
                                int LogicalCpus) {
  TComparisonRecord C;
  C.Mode = TComparisonMode::Versus;
  C.Now = Now.PooledSummary.Name;
  C.Then = ThenName;
  C.Differences = SetupDifferences(NowSetup, ThenSetup, false);
  C.DifferencesAllowed = Allow;
  C.Notes.push_back(DisturbedNote(Now, "blocks", LogicalCpus));
  C.Notes.push_back(DisturbedNote(Then, "blocks", LogicalCpus));
  if (RefusedAsUnlike(C)) return C;
  C.Rows = BlockRows(Now.RunFigures(), Then.RunFigures(), Now.PooledSummary.TicksPerSecond);
  return C;
}
