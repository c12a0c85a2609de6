/*
 * Judges one percentile over interleaved block pairs. BlockPairs pairs block k of each side by
 * that percentile in nanoseconds. JudgeBlocks keeps only the pairs long enough to hold it, takes
 * the medians and the median ratio, and runs the sign test once enough pairs remain.
 */
#include "engine/stats/BlockComparison.h"

#include <algorithm>
#include <cmath>

#include "engine/TickText.h"
#include "engine/stats/Median.h"
#include "engine/stats/RunSummary.h"
#include "engine/stats/SignTest.h"

int64_t BlockPassesToHold(int32_t Hundredths) {
  // Zero, 10,000, and anything outside the range between them need only one pass.
  if (Hundredths <= 0 || Hundredths >= 10000) return 1;
  // 10 / (1 - h / 10000) = 100000 / (10000 - h), rounded up in whole numbers.
  const int64_t Above = 10000 - Hundredths;
  // For p99 (9,900) this is (100,000 + 99) / 100 = 1,000 passes; for p50 it is 20.
  return (100000 + Above - 1) / Above;
}

namespace {

int64_t MedianNs(const std::vector<double>& Values) { return MedianNanoseconds(Values); }

}  // namespace

TComparisonRow JudgeBlocks(int32_t Hundredths, const std::vector<TBlockPair>& Pairs, int64_t TicksPerSecond) {
  TComparisonRow Row;
  Row.Hundredths = Hundredths;
  const int64_t Hold = BlockPassesToHold(Hundredths);
  std::vector<double> Now, Then, Ratios;
  int64_t Above = 0, Below = 0;
  for (const TBlockPair& P : Pairs) {
    if (P.Passes < Hold) continue;
    Now.push_back(static_cast<double>(P.NowNs));
    Then.push_back(static_cast<double>(P.ThenNs));
    // A pair whose baseline is 0 still counts in the sign test but gives no ratio.
    if (P.ThenNs > 0) Ratios.push_back(static_cast<double>(P.NowNs) / static_cast<double>(P.ThenNs));
    // Equal pairs count as neither slower nor faster.
    Above += P.NowNs > P.ThenNs;
    Below += P.NowNs < P.ThenNs;
  }
  const int64_t Held = static_cast<int64_t>(Now.size());
  const int64_t Needed = PairsNeeded();
  Row.Test = "sign test over " + std::to_string(Held) + " block pairs (" + std::to_string(Above) + " slower, " +
             std::to_string(Below) + " faster, " + std::to_string(Held - Above - Below) + " equal)";
  if (Held == 0) {
    Row.Needs = Pairs.empty() ? "at least " + std::to_string(Needed) + " block pairs, has none"
                              : "blocks of at least " + std::to_string(Hold) + " passes to hold the percentile";
    return Row;
  }
  Row.NowNs = MedianNs(Now);
  Row.ThenNs = MedianNs(Then);
  Row.LeastChangeNs = LeastChangeNs(*Row.ThenNs, TicksPerSecond);
  if (!Ratios.empty()) {
    std::sort(Ratios.begin(), Ratios.end());
    Row.Ratio = Median(Ratios);
    const TRatioRanks R = MedianRatioRanks(static_cast<int64_t>(Ratios.size()));
    // The interval's ends are 1-based ranks into the sorted ratios, and an end outside them stays
    // open.
    if (R.Low >= 1) Row.RatioLow = Ratios[static_cast<std::size_t>(R.Low - 1)];
    if (R.High <= static_cast<int64_t>(Ratios.size())) Row.RatioHigh = Ratios[static_cast<std::size_t>(R.High - 1)];
  }
  // With too few pairs the row still reports the medians and the ratio, but no p.
  if (Held < Needed) {
    Row.Needs = std::to_string(Needed) + " block pairs of at least " + std::to_string(Hold) + " passes, has " +
                std::to_string(Held);
    return Row;
  }
  Row.P = SignTestP(Above, Below);
  // The change in whole nanoseconds of the baseline side's median, against the least change.
  const double Change = Row.Ratio ? (*Row.Ratio - 1.0) * static_cast<double>(*Row.ThenNs) : 0.0;
  if (*Row.P < 0.05 && std::fabs(Change) >= static_cast<double>(Row.LeastChangeNs))
    Row.Finding = Change > 0 ? TFinding::Slower : TFinding::Faster;
  else
    Row.Finding = TFinding::NoClearChange;
  return Row;
}

std::vector<TBlockPair> BlockPairs(const std::vector<TSummary>& Now, const std::vector<TSummary>& Then, std::size_t I,
                                   int64_t TicksPerSecond) {
  std::vector<TBlockPair> Pairs;
  for (std::size_t K = 0; K < Now.size() && K < Then.size(); ++K) {
    // Block k stays matched with block k even when an earlier block is skipped.
    if (Now[K].Passes == 0 || Then[K].Passes == 0) continue;
    Pairs.push_back({DurationNanoseconds(Now[K].Percentiles[I], TicksPerSecond),
                     DurationNanoseconds(Then[K].Percentiles[I], TicksPerSecond),
                     std::min(Now[K].Passes, Then[K].Passes)});
  }
  return Pairs;
}
