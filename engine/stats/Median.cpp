/*
 * Takes the median of a sorted copy of the values. The nanosecond form rounds it with nearbyint,
 * so under the default rounding mode 3.5 becomes 4 and 2.5 becomes 2.
 */
#include "engine/stats/Median.h"

#include <algorithm>
#include <cmath>
#include <utility>

double Median(std::vector<double> Values) {
  if (Values.empty()) return 0.0;
  std::sort(Values.begin(), Values.end());
  const std::size_t Mid = Values.size() / 2;
  return Values.size() % 2 != 0 ? Values[Mid] : (Values[Mid - 1] + Values[Mid]) / 2.0;
}

int64_t MedianNanoseconds(std::vector<double> Ns) {
  return static_cast<int64_t>(std::nearbyint(Median(std::move(Ns))));
}
