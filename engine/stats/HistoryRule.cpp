/*
 * Judges today's value of one percentile against the median and the range of the last M earlier
 * values. With fewer than M values the row still gets the median, ratio and least change, but no p
 * and no finding.
 */
#include "engine/stats/HistoryRule.h"

#include <algorithm>
#include <cmath>

#include "engine/stats/Median.h"

TComparisonRow JudgeHistory(int32_t Hundredths, int64_t TodayNs, const std::vector<int64_t>& Earlier,
                            int64_t TicksPerSecond, int M) {
  TComparisonRow Row;
  Row.Hundredths = Hundredths;
  Row.NowNs = TodayNs;
  const int64_t Has = static_cast<int64_t>(Earlier.size());
  Row.Test = "today against the last " + std::to_string(std::min<int64_t>(Has, M)) + " sessions";
  if (Has == 0) {
    Row.Needs = std::to_string(M) + " earlier sessions measured alike, has none";
    return Row;
  }
  // Earlier is oldest first, so this keeps the newest values. For example, with 25 earlier values
  // and M = 19, Last holds the final 19.
  const std::vector<int64_t> Last(Earlier.end() - std::min<int64_t>(Has, M), Earlier.end());
  std::vector<double> Values(Last.begin(), Last.end());
  Row.ThenNs = MedianNanoseconds(Values);
  Row.LeastChangeNs = LeastChangeNs(*Row.ThenNs, TicksPerSecond);
  if (*Row.ThenNs > 0) Row.Ratio = static_cast<double>(TodayNs) / static_cast<double>(*Row.ThenNs);
  if (Has < M) {
    Row.Needs = std::to_string(M) + " earlier sessions measured alike, has " + std::to_string(Has);
    return Row;
  }
  const int64_t Lowest = *std::min_element(Last.begin(), Last.end());
  const int64_t Highest = *std::max_element(Last.begin(), Last.end());
  const bool Up = TodayNs >= *Row.ThenNs;
  const auto AsFar =
      std::count_if(Last.begin(), Last.end(), [&](int64_t V) { return Up ? V >= TodayNs : V <= TodayNs; });
  // For example, with M = 19 and no earlier value as far out as today's, p = 1 / 20 = 0.05.
  Row.P = static_cast<double>(1 + AsFar) / static_cast<double>(M + 1);
  // A finding needs today's value to lie beyond the most extreme earlier value by the least
  // change, not merely beyond the median.
  if (TodayNs - Highest >= Row.LeastChangeNs)
    Row.Finding = TFinding::Slower;
  else if (Lowest - TodayNs >= Row.LeastChangeNs)
    Row.Finding = TFinding::Faster;
  else
    Row.Finding = TFinding::NoClearChange;
  return Row;
}
