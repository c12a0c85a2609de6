/*
 * Finds a percentile and its interval from ranks. The nearest rank and the interval's ranks come
 * from the shared rank rules. Each rank is mapped to its bin, and the bin's low or high edge is
 * clamped into the histogram's minimum and maximum.
 */
#include "engine/long/HistogramPercentile.h"

#include <algorithm>

#include "engine/stats/PercentileInterval.h"
#include "engine/stats/RunSummary.h"

namespace {

int64_t HighOfRank(const TTickHistogram& H, int64_t Rank) {
  return std::clamp(TTickHistogram::BinHigh(H.BinOfRank(static_cast<uint64_t>(Rank))), H.Min(), H.Max());
}

int64_t LowOfRank(const TTickHistogram& H, int64_t Rank) {
  return std::clamp(TTickHistogram::BinLow(H.BinOfRank(static_cast<uint64_t>(Rank))), H.Min(), H.Max());
}

}  // namespace

TTickPercentile HistogramPercentile(const TTickHistogram& Histogram, int32_t Hundredths) {
  const auto N = static_cast<int64_t>(Histogram.Count());
  TTickPercentile P;
  // 0 hundredths gives the exact minimum; any other percentile takes the highest value of the
  // nearest rank's bin.
  P.Ticks = Hundredths <= 0 ? Histogram.Min() : HighOfRank(Histogram, NearestRank(Hundredths, N));
  const TRankInterval Ranks = PercentileRankInterval(Hundredths, N);
  // A lower rank below 1, or an upper rank above N, leaves that end empty.
  if (Ranks.Low >= 1) P.Low = LowOfRank(Histogram, Ranks.Low);
  if (Ranks.High <= N) P.High = HighOfRank(Histogram, Ranks.High);
  return P;
}
