/*
 * Builds one comparison row per entry of SummaryPercentiles, in SummaryPercentiles order, for
 * three modes: interleaved blocks, repeats against repeats, and today against earlier sessions.
 * Each mode hands every percentile's values to its judge (JudgeBlocks, JudgeRepeats or
 * JudgeHistory). The repeat and history modes then pass each row to RefuseUnheld, which turns it
 * into CannotJudge when the shortest run on any side has too few passes to hold that percentile.
 * RefuseFailedSide is applied afterwards to a finished set of rows when one side never had a pass
 * that worked.
 */
#include "engine/stats/ComparisonRows.h"

#include <cmath>

#include "engine/TickText.h"
#include "engine/stats/BlockComparison.h"
#include "engine/stats/HistoryRule.h"
#include "engine/stats/Median.h"
#include "engine/stats/RepeatComparison.h"

// BlockPairs gathers the two sides' values of percentile I, and both sides are converted with the
// one tick rate.
std::vector<TComparisonRow> BlockRows(const std::vector<TSummary>& Now, const std::vector<TSummary>& Then,
                                      int64_t TicksPerSecond) {
  std::vector<TComparisonRow> Rows;
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I)
    Rows.push_back(JudgeBlocks(SummaryPercentiles[I], BlockPairs(Now, Then, I, TicksPerSecond), TicksPerSecond));
  return Rows;
}

namespace {

// Gives the I-th percentile of each run that has passes. Runs without passes are skipped rather
// than counted as zero, so the result can be shorter than Runs, or empty.
std::vector<double> Values(const std::vector<TSummary>& Runs, std::size_t I) {
  std::vector<double> V;
  for (const TSummary& S : Runs)
    if (S.Passes > 0) V.push_back(S.Percentiles[I]);
  return V;
}

// The fewest passes of any run with passes among Sides, or none without one.
std::optional<int64_t> ShortestRun(std::initializer_list<const std::vector<TSummary>*> Sides) {
  std::optional<int64_t> Least;
  for (const std::vector<TSummary>* Runs : Sides)
    for (const TSummary& S : *Runs)
      if (S.Passes > 0 && (!Least || S.Passes < *Least)) Least = S.Passes;
  return Least;
}

// A percentile that a run holds with fewer than ten passes above it is that run's few slowest passes:
// not judged, in any mode, as the interleaved blocks' rule has it.
void RefuseUnheld(TComparisonRow& Row, const std::optional<int64_t>& Shortest, const char* Runs) {
  const int64_t Hold = BlockPassesToHold(Row.Hundredths);
  // A row that is already CannotJudge keeps its own reason. When no side has a run with passes
  // there is no shortest run, and the row is left as judged.
  if (!Shortest || *Shortest >= Hold || Row.Finding == TFinding::CannotJudge) return;
  Row.Finding = TFinding::CannotJudge;
  // A refused row carries no probability.
  Row.P.reset();
  Row.Needs = std::string(Runs) + " of at least " + std::to_string(Hold) +
              " passes on both sides to hold the percentile, the shortest has " + std::to_string(*Shortest);
}

// The median of the runs' values in whole nanoseconds; none without a run of passes.
std::optional<int64_t> MedianNs(const std::vector<TSummary>& Runs, std::size_t I, int64_t Ticks) {
  std::vector<double> Ns;
  // Each value is converted to whole nanoseconds before the median is taken, so today's median has
  // the same resolution as the sessions read back from exports.
  for (const double V : Values(Runs, I)) Ns.push_back(static_cast<double>(DurationNanoseconds(V, Ticks)));
  if (Ns.empty()) return std::nullopt;
  return MedianNanoseconds(Ns);
}

}  // namespace

std::vector<TComparisonRow> RepeatRows(const std::vector<TSummary>& Now, int64_t NowTicks,
                                       const std::vector<TSummary>& Then, int64_t ThenTicks) {
  std::vector<TComparisonRow> Rows;
  // The shortest run is taken once across both sides, so a short baseline refuses a row just as a
  // short run today would.
  const std::optional<int64_t> Shortest = ShortestRun({&Now, &Then});
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I) {
    Rows.push_back(JudgeRepeats(SummaryPercentiles[I], Values(Now, I), NowTicks, Values(Then, I), ThenTicks));
    RefuseUnheld(Rows.back(), Shortest, "repeats");
  }
  return Rows;
}

std::vector<TComparisonRow> HistoryRows(const std::vector<TSummary>& Today, int64_t TodayTicks,
                                        const std::vector<std::vector<TSummary>>& Sessions) {
  std::vector<TComparisonRow> Rows;
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I) {
    // Today's values are converted with today's tick rate. Earlier sessions already hold whole
    // nanoseconds, so they are converted with Nanoseconds as their rate.
    const std::optional<int64_t> Now = MedianNs(Today, I, TodayTicks);
    std::vector<int64_t> Earlier;
    for (const std::vector<TSummary>& S : Sessions)
      if (const std::optional<int64_t> V = MedianNs(S, I, Nanoseconds)) Earlier.push_back(*V);
    // With no value today, only the percentile and the reason are set, the rest of the row keeps
    // its defaults, and no shortest-run refusal is applied.
    if (!Now) {
      TComparisonRow Row;
      Row.Hundredths = SummaryPercentiles[I];
      Row.Needs = "the run has no passes";
      Rows.push_back(Row);
      continue;
    }
    Rows.push_back(JudgeHistory(SummaryPercentiles[I], *Now, Earlier, TodayTicks));
    // Takes the shortest run over today and every session. It does not depend on I.
    std::optional<int64_t> Shortest = ShortestRun({&Today});
    for (const std::vector<TSummary>& S : Sessions)
      if (const std::optional<int64_t> L = ShortestRun({&S}); L && (!Shortest || *L < *Shortest)) Shortest = L;
    RefuseUnheld(Rows.back(), Shortest, "runs");
  }
  return Rows;
}

void RefuseFailedSide(std::vector<TComparisonRow>& Rows, const std::string& Side, int64_t Passes, int64_t Failed) {
  // With no passes there is nothing to refuse. For example, 12 of 12 failed refuses every row,
  // while 11 of 12 leaves the rows as they are.
  if (Passes == 0 || Failed < Passes) return;
  for (TComparisonRow& Row : Rows) {
    Row.Finding = TFinding::CannotJudge;
    Row.P.reset();
    // Every row gets the same reason, which replaces any earlier one, including on rows that were
    // already CannotJudge.
    Row.Needs = "every pass of " + Side + " failed (" + std::to_string(Failed) + " of " + std::to_string(Passes) + ")";
  }
}
