/*
 * Puts a result's run count, passes per run and pooled failures into words.
 */
#include "engine/stats/RunCounts.h"

std::string RunCountText(const TBenchmarkResult& R) {
  const std::size_t Runs = R.Runs.size();
  const char* What = R.Blocks() ? (Runs == 1 ? " block" : " blocks") : Runs == 1 ? " run" : " repeats";
  // Only the first summary's passes are shown; with no summaries the count is 0.
  const int64_t PerRun = R.Summaries.empty() ? 0 : R.Summaries.front().All.Passes;
  return std::to_string(Runs) + What + " of " + std::to_string(PerRun) + " passes, " +
         std::to_string(R.PooledSummary.Failed) + " failed";
}
