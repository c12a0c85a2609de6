#pragma once
// A percentile of a histogram of ticks, with the 95 % interval of the order statistics that a
// short run gives (PercentileInterval.h) widened to whole bins: the l-th shortest value lies at
// or above the lowest value of its bin, the u-th at or below the highest of its, so the interval
// is never narrower than the one the exact values would give. Every figure lies within
// [minimum, maximum].
#include <cstdint>
#include <optional>

#include "engine/long/TickHistogram.h"

struct TTickPercentile {
  int64_t Ticks = 0;            // the highest value of the bin of the nearest rank, at most the maximum
  std::optional<int64_t> Low;   // none where the sample is too small for a lower end
  std::optional<int64_t> High;  // none where it is too small for an upper end
};

// Hundredths of a percent (0 to 10000) of a histogram that holds at least one value.
TTickPercentile HistogramPercentile(const TTickHistogram& Histogram, int32_t Hundredths);
