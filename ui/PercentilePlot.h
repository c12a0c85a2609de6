#pragma once
// Duration against percentile on the latency-spectrum axis, x = log10(1 / (1 - p)): the curves of the
// Run Details window, each sampled at evenly spaced axis positions.
#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

#include "PercentileAxes.h"

class TPercentilePlot : public QWidget {
  Q_OBJECT
 public:
  struct TCurve {
    QString Label;
    QColor Color;
    std::vector<double> Y;  // µs at evenly spaced axis positions from 0 to XEnd
  };
  explicit TPercentilePlot(QWidget* Parent);
  void SetCurves(double XEnd, std::vector<TCurve> Curves);

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  // The axis that holds every curve's values.
  TDurationAxis YAxis(const QLocale& Locale) const;
  // The rectangle of the curves inside the widget, room left for the labels around it.
  QRect PlotArea(const TDurationAxis& Axis, const QLocale& Locale, const QFontMetrics& M) const;
  void DrawAxes(QPainter& P, const QRect& Area, const TDurationAxis& Axis, const QLocale& Locale) const;
  void DrawCurves(QPainter& P, const QRect& Area, const TDurationAxis& Axis) const;
  void DrawLegend(QPainter& P, const QRect& Area) const;
  double Px(const QRect& Area, double X) const { return Area.left() + X / XEnd_ * Area.width(); }

  double XEnd_ = 1.0;
  std::vector<TCurve> Curves_;
};
