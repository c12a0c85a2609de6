#pragma once
// The exact two-sided sign test over pairs, for values measured side by side (a block of one side
// and the next block of the other): it assumes nothing of the values' shape, only that under no
// change each pair is as likely to lean one way as the other.
#include <cstdint>
#include <vector>

// The probability, with no change, of a split at least as uneven as Above against Below (pairs that
// are equal are left out): 2 x P(Binomial(Above + Below, 1/2) <= min(Above, Below)), at most 1.
double SignTestP(int64_t Above, int64_t Below);

// The fewest pairs that can give p below Alpha (all pairs leaning one way): 6 for 5 %.
int64_t PairsNeeded(double Alpha = 0.05);

// The 95 % interval of the median of N ratios from their order statistics, the sign test's own:
// the ranks (1..N) of its ends in ascending order; Low 0 and High N + 1 where N is too few (< 6).
struct TRatioRanks {
  int64_t Low = 0;
  int64_t High = 0;
};
TRatioRanks MedianRatioRanks(int64_t N);
