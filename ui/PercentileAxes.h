#pragma once
// The percentile plot's axis decisions: how far the percentile axis reaches and how its decades are
// labelled, whether durations go on a logarithmic scale, the ends and ticks of the duration axis.
#include <QLocale>
#include <QString>
#include <cstdint>
#include <vector>

// The percentile axis's end in decades: whole decades enough for the largest of N passes, at least one.
double PercentileAxisEnd(int64_t Passes);

// Where a curve of N passes ends: its last measured percentile, 1 - 1/N, which is its maximum
// (0 for a single pass). Beyond it the run says nothing.
double CurveEnd(int64_t Passes);

// The label of decade K of the percentile axis: 0 %, 90 %, 99 %, 99.9 %, ...
QString DecadeLabel(int K, const QLocale& Locale);

// A step of 1, 2 or 5 times a power of ten, the smallest such step that gives at most Count steps over Range.
double NiceStep(double Range, int Count);

struct TDurationTick {
  double Units;  // position in axis units
  QString Label;
};

// The duration axis. Its units are µs on a linear axis and log10(µs) on a logarithmic one; it runs
// from Lo to Hi, with a tick and a label at every Ticks entry.
struct TDurationAxis {
  bool Log = false;
  double Lo = 0.0;
  double Hi = 1.0;
  std::vector<TDurationTick> Ticks;
};

// A decade of a logarithmic axis at least this tall in pixels also gets labelled steps at 2 and 5,
// which keep their labels apart (the narrowest gap, 1 to 2, is 0.3 of a decade).
inline constexpr int StepLabelDecadePixels = 50;

// The axis for curves whose largest value is YMax and whose smallest positive value is YMin (0 when
// none is positive), drawn Pixels tall. A tail that spans decades (YMax at least 20 times YMin) goes
// on a logarithmic axis from the decade below YMin to the decade above YMax, so that the body stays
// visible, with ticks at each decade and, where a decade has room, at 2 and 5 times it; otherwise
// the axis is linear from 0 to a whole number of about five nice steps. Curves without a positive
// value get a linear axis from 0 to 1. Labels are in Locale's notation without digit grouping.
TDurationAxis DurationAxis(double YMin, double YMax, int Pixels, const QLocale& Locale);

// Where a duration of Us lies on the axis, in axis units; on a logarithmic axis values below its low
// end (zeros among them) lie at that end.
double AxisUnits(const TDurationAxis& Axis, double Us);
