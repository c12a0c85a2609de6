/*
 * Builds chart axes: a percentile axis counted in decades of nines, and a duration axis that turns
 * logarithmic once the values span a ratio of at least 20. AxisUnits maps a duration onto
 * whichever scale DurationAxis chose, so plotted points line up with its ticks.
 */
#include "PercentileAxes.h"

#include <algorithm>
#include <cmath>

double PercentileAxisEnd(int64_t Passes) {
  // For example, 1500 passes gives log10 3.18, rounded up to 4 decades; one pass or fewer still
  // gets one decade.
  return Passes > 1 ? std::max(1.0, std::ceil(std::log10(static_cast<double>(Passes)))) : 1.0;
}

double CurveEnd(int64_t Passes) { return Passes > 1 ? std::log10(static_cast<double>(Passes)) : 0.0; }

QString DecadeLabel(int K, const QLocale& Locale) {
  if (K <= 0) return QStringLiteral("0 %");
  // K=3 gives "99.9 %", with the locale's decimal point after the first two nines.
  if (K == 1) return QStringLiteral("90 %");
  const QString Nines(K, QLatin1Char('9'));
  QString Text = Nines.left(2);
  if (K > 2) Text += Locale.decimalPoint() + Nines.mid(2);
  return Text + QStringLiteral(" %");
}

double NiceStep(double Range, int Count) {
  const double Raw = Range / Count;
  const double Power = std::pow(10.0, std::floor(std::log10(Raw)));
  // Range 37 over 5 gives Raw 7.4; none of 1, 2 or 5 reaches it, so the step is 10.
  for (const double M : {1.0, 2.0, 5.0})
    if (M * Power >= Raw) return M * Power;
  return 10.0 * Power;
}

namespace {

TDurationAxis LogAxis(double YMin, double YMax, int Pixels, const QLocale& Locale) {
  TDurationAxis Axis;
  Axis.Log = true;
  Axis.Lo = std::floor(std::log10(YMin));
  Axis.Hi = std::ceil(std::log10(YMax));
  const bool Steps = Pixels >= StepLabelDecadePixels * (Axis.Hi - Axis.Lo);
  for (double K = Axis.Lo; K <= Axis.Hi; ++K)
    for (const double M : {1.0, 2.0, 5.0}) {
      // A short axis gets decade ticks only, and the top decade never gets 2 or 5.
      if (M != 1.0 && (!Steps || K == Axis.Hi)) continue;
      const QString Label = Locale.toString(M * std::pow(10.0, K), 'f', K < 0 ? static_cast<int>(-K) : 0);
      Axis.Ticks.push_back({K + std::log10(M), Label});
    }
  return Axis;
}

TDurationAxis LinearAxis(double YMax, const QLocale& Locale) {
  TDurationAxis Axis;
  const double Step = NiceStep(YMax, 5);
  Axis.Hi = std::ceil(YMax / Step) * Step;
  const int Decimals = Step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(Step)));
  // Half a step of slack keeps the top tick despite rounding in V.
  for (double V = 0; V <= Axis.Hi + Step / 2; V += Step) Axis.Ticks.push_back({V, Locale.toString(V, 'f', Decimals)});
  return Axis;
}

}  // namespace

TDurationAxis DurationAxis(double YMin, double YMax, int Pixels, const QLocale& Locale) {
  QLocale Plain = Locale;
  Plain.setNumberOptions(Plain.numberOptions() | QLocale::OmitGroupSeparator);
  // Also catches NaN, falling back to a 0..1 axis.
  if (!(YMax > 0.0)) return LinearAxis(1.0, Plain);
  if (YMin > 0.0 && YMax / YMin >= 20.0) return LogAxis(YMin, YMax, Pixels, Plain);
  return LinearAxis(YMax, Plain);
}

double AxisUnits(const TDurationAxis& Axis, double Us) {
  // Clamping to the bottom decade keeps zero durations away from log10 of zero.
  return Axis.Log ? std::log10(std::max(Us, std::pow(10.0, Axis.Lo))) : Us;
}
