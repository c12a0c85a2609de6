#pragma once
// The latency-spectrum axis of the percentile plot: each step 90 %, 99 %, 99.9 %, ... gets the same
// width, so the body of a run sits on the left and its tail on the right.
#include <cmath>
#include <cstdint>

// The duration at axis position X of the latency-spectrum axis, x = log10(1 / (1 - p)), of N
// ascending durations given by At(rank); the end of the axis (X >= log10(N)) gives the maximum.
template <typename TAt>
double DurationAtSpectrumX(double X, int64_t N, const TAt& At) {
  const double P = 1.0 - std::pow(10.0, -X);
  double R = std::ceil(P * static_cast<double>(N));
  int64_t Rank = R < 1.0 ? 1 : static_cast<int64_t>(R);
  if (Rank > N || X >= std::log10(static_cast<double>(N))) Rank = N;
  return At(Rank);
}
