/*
 * Builds the versus record of two interleaved sides: names, setup differences, run counts, machine
 * and each side's disturbed-blocks note first. Then, unless RefusedAsUnlike holds, it builds the
 * block-pair rows, which RefuseFailedSide checks against each side's passes and failures.
 */
#include "engine/stats/VersusComparison.h"

#include "engine/stats/ComparisonRows.h"
#include "engine/stats/DisturbedNote.h"
#include "engine/stats/RunCounts.h"

std::string VersusSideName(const TBenchmarkResult& Side, const TBenchmarkResult& Other) {
  const std::string& Name = Side.PooledSummary.Name;
  // The library path is added only when both sides run the same benchmark and this side has a
  // library, so the names tell A from B.
  if (Name != Other.PooledSummary.Name || !Side.Library) return Name;
  return Name + " with " + Side.Library->Path;
}

TComparisonRecord CompareVersus(const TBenchmarkResult& Now, const TBenchmarkResult& Then,
                                const TMeasureSetup& NowSetup, const TMeasureSetup& ThenSetup, bool Allow,
                                int LogicalCpus) {
  TComparisonRecord C;
  C.Mode = TComparisonMode::Versus;
  C.Now = VersusSideName(Now, Then);
  C.Then = VersusSideName(Then, Now);
  C.Sides = {{"A", C.Now, Now.Library}, {"B", C.Then, Then.Library}};
  C.Differences = SetupDifferences(NowSetup, ThenSetup, false);
  C.DifferencesAllowed = Allow;
  C.Counts = "A: " + RunCountText(Now) + "; B: " + RunCountText(Then);
  C.Machine = NowSetup.Machine + ", " + NowSetup.CpuModel;
  C.Notes.push_back(DisturbedNote(Now, "blocks", "A (" + C.Now + ")", LogicalCpus));
  C.Notes.push_back(DisturbedNote(Then, "blocks", "B (" + C.Then + ")", LogicalCpus));
  // A refused comparison returns here with its differences, counts and notes but no rows, so
  // nothing is judged.
  if (RefusedAsUnlike(C)) return C;
  C.Rows = BlockRows(Now.RunFigures(), Then.RunFigures(), Now.PooledSummary.TicksPerSecond);
  RefuseFailedSide(C.Rows, "A", Now.PooledSummary.All.Passes, Now.PooledSummary.Failed);
  RefuseFailedSide(C.Rows, "B", Then.PooledSummary.All.Passes, Then.PooledSummary.Failed);
  return C;
}
