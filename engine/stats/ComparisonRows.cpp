#include "engine/stats/ComparisonRows.h"

#include <cmath>

#include "engine/TickText.h"
#include "engine/stats/BlockComparison.h"
#include "engine/stats/HistoryRule.h"
#include "engine/stats/Median.h"
#include "engine/stats/RepeatComparison.h"

std::vector<TComparisonRow> BlockRows(const std::vector<TSummary>& Now, const std::vector<TSummary>& Then,
                                      int64_t TicksPerSecond) {
  std::vector<TComparisonRow> Rows;
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I)
    Rows.push_back(JudgeBlocks(SummaryPercentiles[I], BlockPairs(Now, Then, I, TicksPerSecond), TicksPerSecond));
  return Rows;
}

namespace {

std::vector<double> Values(const std::vector<TSummary>& Runs, std::size_t I) {
  std::vector<double> V;
  for (const TSummary& S : Runs)
    if (S.Passes > 0) V.push_back(S.Percentiles[I]);
  return V;
}

// The median of the runs' values in whole nanoseconds; none without a run of passes.
std::optional<int64_t> MedianNs(const std::vector<TSummary>& Runs, std::size_t I, int64_t Ticks) {
  std::vector<double> Ns;
  for (const double V : Values(Runs, I)) Ns.push_back(static_cast<double>(DurationNanoseconds(V, Ticks)));
  if (Ns.empty()) return std::nullopt;
  return std::llround(Median(Ns));
}

}  // namespace

std::vector<TComparisonRow> RepeatRows(const std::vector<TSummary>& Now, int64_t NowTicks,
                                       const std::vector<TSummary>& Then, int64_t ThenTicks) {
  std::vector<TComparisonRow> Rows;
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I)
    Rows.push_back(JudgeRepeats(SummaryPercentiles[I], Values(Now, I), NowTicks, Values(Then, I), ThenTicks));
  return Rows;
}

std::vector<TComparisonRow> HistoryRows(const std::vector<TSummary>& Today, int64_t TodayTicks,
                                        const std::vector<std::vector<TSummary>>& Sessions) {
  std::vector<TComparisonRow> Rows;
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I) {
    const std::optional<int64_t> Now = MedianNs(Today, I, TodayTicks);
    std::vector<int64_t> Earlier;
    for (const std::vector<TSummary>& S : Sessions)
      if (const std::optional<int64_t> V = MedianNs(S, I, Nanoseconds)) Earlier.push_back(*V);
    if (!Now) {
      TComparisonRow Row;
      Row.Hundredths = SummaryPercentiles[I];
      Row.Needs = "the run has no passes";
      Rows.push_back(Row);
      continue;
    }
    Rows.push_back(JudgeHistory(SummaryPercentiles[I], *Now, Earlier, TodayTicks));
  }
  return Rows;
}
