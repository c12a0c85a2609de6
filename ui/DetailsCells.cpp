/*
 * Builds the details table's cell texts from interval, baseline and noise figures the engine's
 * statistics compute, writing each duration through DurationText with three decimals and the
 * caller's decimal separator. IntervalText picks one of several cases: the minimum, the maximum, a
 * closed interval, or one or two open ends with the pass count that would close them. The other
 * functions do not depend on each other and keep no state.
 */
#include "DetailsCells.h"

#include "engine/IsoTime.h"
#include "engine/TickText.h"
#include "engine/stats/Comparison.h"
#include "engine/stats/PercentileInterval.h"

namespace {

QString Us(double Value, int64_t TicksPerSecond, char Separator) {
  return QString::fromStdString(DurationText(Value, TicksPerSecond, 3, Separator));
}

QString Needs(int64_t Passes) { return QString("needs %1 passes").arg(Passes); }

}  // namespace

QString IntervalText(const TInterval& Interval, int32_t Hundredths, int64_t N, int64_t TicksPerSecond, char Separator) {
  // Each end is read only when its lambda is called, and every call below comes after a check that
  // the end is present.
  const auto Low = [&] { return Us(*Interval.Low, TicksPerSecond, Separator); };
  const auto High = [&] { return Us(*Interval.High, TicksPerSecond, Separator); };
  // No run shows how short a call can be, nor how long.
  if (Hundredths <= 0)
    return Interval.High ? "the minimum: up to " + High() + ", open below at any pass count"
                         : QString("the minimum: open below at any pass count");
  // From 10000 up the percentile is the maximum, whatever N is.
  if (Hundredths >= 10000)
    return Interval.Low ? "the maximum: from " + Low() + ", open above at any pass count"
                        : QString("the maximum: open above at any pass count");
  if (Interval.Low && Interval.High) return Low() + " to " + High();
  // Too few passes on one side or both: the side stays open until the run has enough of them.
  const int64_t ForLow = PassesForUpperEnd(10000 - Hundredths);
  const int64_t ForHigh = PassesForUpperEnd(Hundredths);
  // When the nearest rank is the last pass, the text is marked as the maximum even though the
  // percentile is below 10000.
  QString Text = NearestRank(Hundredths, N) == N ? "the maximum: " : "";
  if (Interval.Low)
    Text += "from " + Low() + ", open above: " + Needs(ForHigh);
  else if (Interval.High)
    Text += "up to " + High() + ", open below: " + Needs(ForLow);
  else
    Text += "open below and above: " + Needs(std::max(ForLow, ForHigh));
  return Text;
}

QString BaselineFigureText(const TBaselineFigure& Figure, int64_t TicksPerSecond, char Separator) {
  // A single run, or a single repeat, shows only its value.
  if (Figure.Repeats < 2) return Us(Figure.Value, TicksPerSecond, Separator);
  // A median of an even count of repeats lies between two ticks: written by the number text's rule.
  QString Text = Us(Figure.Value, 0, Separator) + " (";
  // The range is written only when both ends are present; otherwise the text is just "56.100 (8
  // repeats)".
  if (Figure.Interval.Low && Figure.Interval.High)
    Text += Us(*Figure.Interval.Low, TicksPerSecond, Separator) + " to " +
            Us(*Figure.Interval.High, TicksPerSecond, Separator) + ", ";
  return Text + QString("%1 repeats)").arg(Figure.Repeats);
}

QString PercentileChangeText(double Now, const TInterval& NowInterval, const TBaselineFigure& Then,
                             int64_t TicksPerSecond, char Separator) {
  // SamplingNoise compares the two intervals at the counter's resolution, and NoiseText appends
  // its verdict after the difference and ratio.
  const TNoise Noise = SamplingNoise(Now, NowInterval, Then.Value, Then.Interval, TicksPerSecond);
  return QString::fromStdString(ChangeText(Now, Then.Value, 3, Separator) + NoiseText(Noise));
}

QString StartText(int64_t UnixMs) {
  // 0 means the start is unknown, so the cell stays empty.
  if (UnixMs == 0) return {};
  return QString::fromStdString(IsoLocalSeconds(UnixMs));
}
