#pragma once
// Duration against percentile on the latency-spectrum axis, x = log10(1 / (1 - p)): the curves of the
// Run Details window, each sampled at evenly spaced axis positions up to its own end, and the 95 %
// band under a curve that has one.
#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <vector>

#include "CurveSamples.h"
#include "PercentileAxes.h"

class TPercentilePlot : public QWidget {
  Q_OBJECT
 public:
  struct TCurve {
    QString Label;
    QColor Color;
    double Width = 1.6;  // pen width; wider curves go below narrower ones, so both show where they meet
    TSampledCurve Samples;
    // Single figures without a curve between them (a summary read without its passes): at x in
    // decades of the axis, y in µs.
    std::vector<QPointF> Marks;
  };
  explicit TPercentilePlot(QWidget* Parent);
  // XEnd: the percentile axis's end in decades.
  void SetCurves(double XEnd, std::vector<TCurve> Curves);
  QSize sizeHint() const override { return {640, 320}; }

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  // The axis that holds every curve's values, Pixels tall.
  TDurationAxis YAxis(int Pixels, const QLocale& Locale) const;
  // The rectangle of the curves inside the widget, room left for the labels around it.
  QRect PlotArea(const TDurationAxis& Axis, const QLocale& Locale, const QFontMetrics& M) const;
  void DrawAxes(QPainter& P, const QRect& Area, const TDurationAxis& Axis, const QLocale& Locale) const;
  void DrawBands(QPainter& P, const QRect& Area, const TDurationAxis& Axis) const;
  void DrawCurves(QPainter& P, const QRect& Area, const TDurationAxis& Axis) const;
  void DrawLegend(QPainter& P, const QRect& Area) const;
  double Px(const QRect& Area, double X) const { return Area.left() + X / XEnd_ * Area.width(); }

  double XEnd_ = 1.0;
  std::vector<TCurve> Curves_;
};
