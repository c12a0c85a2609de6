#include "Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "FloatText.h"
#include "ProgressStep.h"
#include "SortPasses.h"
#include "TickMoments.h"
#include "TickText.h"

void ComputeStatistics(TStageHost& Host, TbufType& Rec, int64_t PerSecond, char DecimalSeparator) {
  Host.ShowStage("Calculating...", 0x00FF00, 0.2f);
  const std::size_t N = Rec.Passes.size();
  double MaxTime = 0.0, MinTime = std::numeric_limits<double>::infinity(), Sum = 0.0;
  // The mean and the spread from the passes' whole ticks, exactly; summed in doubles only where
  // there is no counter rate to count ticks of.
  TTickMoments Moments;
  int32_t MaxIndex = 0, MinIndex = std::numeric_limits<int32_t>::max();
  for (std::size_t I = 0; I < N; ++I) {
    const double D = Duration(Rec.Passes[I]);
    Sum += D;
    if (PerSecond > 0) Moments.Add(TicksOf(D, PerSecond));
    if (D > MaxTime) {
      MaxTime = D;
      MaxIndex = static_cast<int32_t>(I);
    }
    if (D < MinTime) {
      MinTime = D;
      MinIndex = static_cast<int32_t>(I);
    }
  }
  double AvgTime = 0.0, StdDev = 0.0;
  if (N > 0 && PerSecond > 0) {
    AvgTime = Moments.MeanUs(PerSecond);
    StdDev = Moments.StdDevUs(PerSecond);
  } else if (N > 0) {
    AvgTime = Sum / static_cast<double>(N);
    double Squares = 0.0;
    for (const TTimedPass& Pass : Rec.Passes) {
      const double Dev = AvgTime - Duration(Pass);
      Squares += Dev * Dev;
    }
    StdDev = std::sqrt(Squares / static_cast<double>(N));
  }
  if (N == 0) {
    // No pass, no figures: show zeros rather than an infinite shortest pass.
    MinTime = 0.0;
    MinIndex = 0;
  }
  Rec.MaxTime = MaxTime;
  Rec.MaxIndex = MaxIndex;
  Rec.MinTime = MinTime;
  Rec.MinIndex = MinIndex;
  Rec.AvgTime = AvgTime;
  Rec.StdDev = StdDev;
  Host.AppendResult("Shortest call took " + DurationText(MinTime, PerSecond, 2, DecimalSeparator) +
                    "\u00B5s, Longest took " + DurationText(MaxTime, PerSecond, 2, DecimalSeparator) +
                    "\u00B5s, Average was " + FloatText(AvgTime, DecimalSeparator));
  Host.AppendResult("Standard Deviation: " + FloatText(StdDev, DecimalSeparator) + "\u00B5s");
  CopyAndSort(Host, Rec);
}

void CopyAndSort(TStageHost& Host, TbufType& Rec) {
  const std::size_t N = Rec.Passes.size();
  const int32_t Step = ProgressStep(static_cast<double>(N), Host.ProgressWidth());
  Host.ShowStage("Copying for sort", 0x00FF00, 0.5f);
  Rec.SortedPasses.resize(N);
  if (N > ShellSortLimit) {
    // The copy itself is the radix sort's first level; the buckets are sorted in "Sorting".
    BucketCopyAndSort(Host, Rec, static_cast<std::size_t>(Step));
    return;
  }
  // Copies in chunks of one progress step: the same reports as a test at every element.
  for (std::size_t I = 0; I < N; I += static_cast<std::size_t>(Step)) {
    const std::size_t End = std::min(N, I + static_cast<std::size_t>(Step));
    std::copy(Rec.Passes.begin() + static_cast<std::ptrdiff_t>(I),
              Rec.Passes.begin() + static_cast<std::ptrdiff_t>(End),
              Rec.SortedPasses.begin() + static_cast<std::ptrdiff_t>(I));
    Host.ShowProgress(static_cast<double>(I) / static_cast<double>(N));
  }
  Host.ShowStage("Sorting", 0x00FFFF, 0.7f);
  ShellSortPasses(Rec);
}
