#pragma once
// A run's percentile curve as the plot draws it: durations sampled at evenly spaced positions of the
// latency-spectrum axis, from 0 to the run's last measured percentile, and where asked the 95 %
// interval of each sampled percentile (the band under the curve).
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "PercentileAxes.h"
#include "engine/stats/PercentileInterval.h"
#include "engine/stats/RunSummary.h"
#include "engine/stats/SpectrumAxis.h"

inline constexpr int CurveSampleCount = 1024;
// An end of the band the run has too few passes for: the band reaches the plot's edge there.
inline constexpr double BandOpenBelow = 0.0;
inline constexpr double BandOpenAbove = std::numeric_limits<double>::infinity();

struct TSampledCurve {
  double XEnd = 0.0;              // CurveEnd(N): the last sample's position
  std::vector<double> Y;          // µs at I / (size - 1) * XEnd; one sample for a single pass
  std::vector<double> Low, High;  // the band at the same positions; empty without one
};

// The curve of N > 0 ascending durations given by At(rank), 1..N.
template <typename TAt>
TSampledCurve SampleCurve(int64_t N, const TAt& At, bool WithBand) {
  TSampledCurve C;
  C.XEnd = CurveEnd(N);
  const int Count = N > 1 ? CurveSampleCount : 1;
  C.Y.resize(static_cast<std::size_t>(Count));
  if (WithBand) {
    C.Low.resize(C.Y.size());
    C.High.resize(C.Y.size());
  }
  for (int I = 0; I < Count; ++I) {
    const double X = Count > 1 ? C.XEnd * I / (Count - 1) : 0.0;
    const auto Slot = static_cast<std::size_t>(I);
    C.Y[Slot] = DurationAtSpectrumX(X, N, At);
    if (!WithBand) continue;
    // The last sample is the maximum, whatever rounding made of its position.
    const TRankInterval R =
        RankInterval(I == Count - 1 && N > 1 ? 1.0 - 1.0 / static_cast<double>(N) : 1.0 - std::pow(10.0, -X), N);
    C.Low[Slot] = R.Low >= 1 ? At(R.Low) : BandOpenBelow;
    C.High[Slot] = R.High <= N ? At(R.High) : BandOpenAbove;
  }
  return C;
}
