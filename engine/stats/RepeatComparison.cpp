/*
 * Judges one percentile from repeats. Each repeat's value is converted to whole nanoseconds with
 * its own side's tick rate, and the row gets the medians, their ratio and the least change taken
 * from the coarser clock. The exact Mann-Whitney test runs only when the sizes allow it. At each
 * requirement that is not met, the row stops early with its default finding, no p, and a Needs
 * that says what is missing.
 */
#include "engine/stats/RepeatComparison.h"

#include <algorithm>
#include <cmath>

#include "engine/TickText.h"
#include "engine/stats/MannWhitney.h"
#include "engine/stats/Median.h"

TComparisonRow JudgeRepeats(int32_t Hundredths, const std::vector<double>& Now, int64_t NowTicks,
                            const std::vector<double>& Then, int64_t ThenTicks) {
  TComparisonRow Row;
  Row.Hundredths = Hundredths;
  std::vector<double> NowNs, ThenNs;
  for (const double V : Now) NowNs.push_back(static_cast<double>(DurationNanoseconds(V, NowTicks)));
  for (const double V : Then) ThenNs.push_back(static_cast<double>(DurationNanoseconds(V, ThenTicks)));
  const int M = static_cast<int>(NowNs.size()), N = static_cast<int>(ThenNs.size());
  Row.Test = "Mann-Whitney, " + std::to_string(M) + " against " + std::to_string(N) + " repeats";
  // When both sides are empty, the reason names the run.
  if (M == 0 || N == 0) {
    Row.Needs = M == 0 ? "the run has no passes" : "the baseline has no passes";
    return Row;
  }
  Row.NowNs = MedianNanoseconds(NowNs);
  Row.ThenNs = MedianNanoseconds(ThenNs);
  // The coarser clock's tick is the least a change can be told by.
  Row.LeastChangeNs = LeastChangeNs(*Row.ThenNs, std::min(NowTicks, ThenTicks));
  if (*Row.ThenNs > 0) Row.Ratio = static_cast<double>(*Row.NowNs) / static_cast<double>(*Row.ThenNs);
  // The medians and the ratio are set before this return, so an unjudged row still shows them.
  if (M < 2 || N < 2) {
    Row.Needs = "repeats on both sides (" + std::to_string(M) + " against " + std::to_string(N) +
                "): one run holds no spread between runs";
    return Row;
  }
  // For example, 2 against 2 allows only C(4,2) = 6 splits. RepeatsNeeded(2) then finds C(9,7) =
  // 36 still not above 40 but C(10,8) = 45 above it, and asks for 8 repeats.
  if (!SplitCanGiveFivePercent(M, N)) {
    const int Needed = RepeatsNeeded(N);
    Row.Needs = Needed == 0 ? "more repeats on both sides"
                            : std::to_string(Needed) + " repeats against the baseline's " + std::to_string(N);
    return Row;
  }
  Row.P = MannWhitneyP(NowNs, ThenNs);
  const int64_t Change = *Row.NowNs - *Row.ThenNs;
  // Significance alone is not enough: a change smaller than the least change gives NoClearChange
  // even when p < 0.05.
  if (*Row.P < 0.05 && std::llabs(Change) >= Row.LeastChangeNs)
    Row.Finding = Change > 0 ? TFinding::Slower : TFinding::Faster;
  else
    Row.Finding = TFinding::NoClearChange;
  return Row;
}
