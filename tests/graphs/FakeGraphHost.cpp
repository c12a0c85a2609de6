/*
 * Builds test records from a list of durations, filling the extremes, their indices, mean,
 * standard deviation, a longest-first sorted copy and zero results. This lets chart tests lay out
 * and draw a record without running a measurement.
 */
#include "FakeGraphHost.h"

#include <algorithm>
#include <cmath>
#include <limits>

TbufType MakeRecord(const std::vector<double>& Durations, const std::string& Name) {
  TbufType Rec;
  Rec.Name = Name;
  double T = 0, Sum = 0;
  // Starting at infinity makes the first pass the minimum, while an empty list leaves MinTime at
  // 0.
  Rec.MinTime = Durations.empty() ? 0 : std::numeric_limits<double>::infinity();
  for (std::size_t I = 0; I < Durations.size(); ++I) {
    Rec.Passes.push_back({T, T + Durations[I]});
    // Passes are one unit apart. For example, {40, 20} gives [0, 40] and [41, 61].
    T += Durations[I] + 1;
    const double D = Duration(Rec.Passes.back());
    Sum += D;
    if (D > Rec.MaxTime) {
      Rec.MaxTime = D;
      Rec.MaxIndex = static_cast<int32_t>(I);
    }
    // The strict comparison keeps the first index of equal minima, so {30, 30} gives MinIndex 0.
    if (D < Rec.MinTime) {
      Rec.MinTime = D;
      Rec.MinIndex = static_cast<int32_t>(I);
    }
  }
  if (!Durations.empty()) {
    Rec.AvgTime = Sum / static_cast<double>(Durations.size());
    double Squares = 0;
    for (const TTimedPass& P : Rec.Passes) Squares += (Rec.AvgTime - Duration(P)) * (Rec.AvgTime - Duration(P));
    // Divides by n, not n - 1, so this is the population deviation.
    Rec.StdDev = std::sqrt(Squares / static_cast<double>(Durations.size()));
  }
  Rec.SortedPasses = Rec.Passes;
  // The stable sort keeps passes of equal duration in pass order.
  std::stable_sort(Rec.SortedPasses.begin(), Rec.SortedPasses.end(),
                   [](const TTimedPass& A, const TTimedPass& B) { return Duration(A) > Duration(B); });
  Rec.Results.assign(Durations.size(), 0);
  return Rec;
}
