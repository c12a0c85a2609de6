#pragma once
// The texts of the details table's cells that say more than a figure: a percentile's 95 % interval,
// a baseline's value (a single run's, or the median and range of repeats), the change against it
// and whether that change is beyond what the samples themselves allow, and a run's start.
#include <QString>
#include <cstdint>
#include <optional>

#include "engine/stats/RunSummary.h"

// The interval of percentile Hundredths (0 to 10000) of N > 0 passes in µs with three decimals:
// "40.100 to 41.200"; an end the sample is too small for says so and how many passes would close
// it ("from 40.100, open above: needs 36887 passes"); a percentile that is the last pass, the
// minimum and the maximum say what they are (the extremes' open ends close at no pass count).
QString IntervalText(const TInterval& Interval, int32_t Hundredths, int64_t N, int64_t TicksPerSecond, char Separator);

// What a baseline is compared by for one percentile: its own value and interval, or, where it was
// repeated, the median of the repeats and their range.
struct TBaselineFigure {
  double Value = 0.0;
  TInterval Interval;
  int Repeats = 0;  // 0 for a single run
};

// "56.100", or with repeats "56.100 (53.700 to 62.600, 8 repeats)".
QString BaselineFigureText(const TBaselineFigure& Figure, int64_t TicksPerSecond, char Separator);

// "+3.621 (×1.07) (beyond sampling noise)": the difference and ratio of a percentile against the
// baseline's, and whether the run's interval and the baseline's keep them apart by at least the
// least change (velmora-run's: 1 % and one tick of the coarser counter, TicksPerSecond).
QString PercentileChangeText(double Now, const TInterval& NowInterval, const TBaselineFigure& Then,
                             int64_t TicksPerSecond, char Separator);

// A run's start in local time, "2026-12-17 04:05:06"; empty when unknown (0).
QString StartText(int64_t UnixMs);
