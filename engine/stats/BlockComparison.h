#pragma once
// One percentile of two sides run in alternating blocks within one session, judged by the exact sign
// test over the block pairs: the drift of the machine meets both blocks of a pair alike, so each pair
// leans either way with equal chance when nothing changed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/stats/ComparisonRecord.h"

// One pair of neighbouring blocks: the percentile of each in whole nanoseconds, and the passes of the
// shorter block.
struct TBlockPair {
  int64_t NowNs = 0;
  int64_t ThenNs = 0;
  int64_t Passes = 0;
};

// The passes a block needs to hold a percentile: ten passes above it, ceil(10 / (1 - p)); a block of
// any length holds its minimum and its maximum.
int64_t BlockPassesToHold(int32_t Hundredths);

// The verdict on percentile Hundredths over the pairs whose blocks hold it: slower or faster when
// the sign test gives p < 0.05 and the median of the pairs' ratios is off 1 by at least the least
// change; the change's interval from the ratios' order statistics. Fewer than 6 such pairs cannot be
// judged, and the row says how many pairs, or how long blocks, a verdict needs.
TComparisonRow JudgeBlocks(int32_t Hundredths, const std::vector<TBlockPair>& Pairs, int64_t TicksPerSecond);

// The pairs of percentile I (an index of SummaryPercentiles): block k of Now against block k of Then,
// whole nanoseconds of the counter of TicksPerSecond. Blocks without passes pair with nothing.
struct TSummary;
std::vector<TBlockPair> BlockPairs(const std::vector<TSummary>& Now, const std::vector<TSummary>& Then, std::size_t I,
                                   int64_t TicksPerSecond);
