#include "PercentilePlot.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// Where a value in axis units lies, from the area's bottom (Lo) to its top (Hi).
double AxisY(const QRect& Area, const TDurationAxis& Axis, double Units) {
  return Area.bottom() - (Units - Axis.Lo) / (Axis.Hi - Axis.Lo) * Area.height();
}

}  // namespace

TPercentilePlot::TPercentilePlot(QWidget* Parent) : QWidget(Parent) {
  setObjectName("PercentilePlot");
  setMinimumSize(320, 220);
  setAutoFillBackground(true);
  QPalette P = palette();
  P.setColor(QPalette::Window, Qt::white);
  setPalette(P);
}

void TPercentilePlot::SetCurves(double XEnd, std::vector<TCurve> Curves) {
  XEnd_ = XEnd;
  Curves_ = std::move(Curves);
  update();
}

TDurationAxis TPercentilePlot::YAxis(const QLocale& Locale) const {
  double YMax = 0.0, YMin = 0.0;
  for (const TCurve& C : Curves_)
    for (const double V : C.Y) {
      YMax = std::max(YMax, V);
      if (V > 0.0 && (YMin == 0.0 || V < YMin)) YMin = V;
    }
  return DurationAxis(YMin, YMax, Locale);
}

QRect TPercentilePlot::PlotArea(const TDurationAxis& Axis, const QLocale& Locale, const QFontMetrics& M) const {
  int LabelWidth = 0;
  for (const TDurationTick& Tick : Axis.Ticks) LabelWidth = std::max(LabelWidth, M.horizontalAdvance(Tick.Label));
  const int Left = LabelWidth + 10;
  const int LastDecadeHalf = M.horizontalAdvance(DecadeLabel(static_cast<int>(XEnd_), Locale)) / 2;
  return QRect(Left, 2 * M.height() + 4, width() - Left - LastDecadeHalf - 4, height() - 4 * M.height() - 12);
}

void TPercentilePlot::paintEvent(QPaintEvent*) {
  QPainter P(this);
  P.setRenderHint(QPainter::Antialiasing);
  QFont F = font();
  F.setPixelSize(11);  // fixed: labels stay readable however the window is sized
  P.setFont(F);
  const QLocale Locale = QLocale::system();
  const TDurationAxis Axis = YAxis(Locale);
  const QRect Area = PlotArea(Axis, Locale, QFontMetrics(F));
  if (Area.width() < 20 || Area.height() < 20) return;
  DrawAxes(P, Area, Axis, Locale);
  DrawCurves(P, Area, Axis);
  DrawLegend(P, Area);
}

void TPercentilePlot::DrawAxes(QPainter& P, const QRect& Area, const TDurationAxis& Axis, const QLocale& Locale) const {
  const QFontMetrics M(P.font());
  P.setPen(QColor(225, 225, 225));
  for (int K = 0; K <= static_cast<int>(XEnd_); ++K)
    P.drawLine(QPointF(Px(Area, K), Area.top()), QPointF(Px(Area, K), Area.bottom()));
  for (const TDurationTick& Tick : Axis.Ticks)
    P.drawLine(QPointF(Area.left(), AxisY(Area, Axis, Tick.Units)),
               QPointF(Area.right(), AxisY(Area, Axis, Tick.Units)));
  P.setPen(Qt::black);
  P.drawRect(Area);
  for (int K = 0; K <= static_cast<int>(XEnd_); ++K) {
    const QString T = DecadeLabel(K, Locale);
    P.drawText(QPointF(Px(Area, K) - M.horizontalAdvance(T) / 2.0, Area.bottom() + 4 + M.ascent()), T);
  }
  for (const TDurationTick& Tick : Axis.Ticks)
    P.drawText(QPointF(Area.left() - 6 - M.horizontalAdvance(Tick.Label),
                       AxisY(Area, Axis, Tick.Units) + M.ascent() / 2.0 - 1),
               Tick.Label);
  const QString XTitle = tr("Percentile");
  P.drawText(QPointF(Area.center().x() - M.horizontalAdvance(XTitle) / 2.0, height() - 6), XTitle);
  // Upright: the design's bitmap fonts do not rotate.
  const QString YTitle = Axis.Log ? tr("Duration (\u00B5s, logarithmic)") : tr("Duration (\u00B5s)");
  P.drawText(QPointF(4, M.ascent() + 2), YTitle);
}

void TPercentilePlot::DrawCurves(QPainter& P, const QRect& Area, const TDurationAxis& Axis) const {
  P.save();
  P.setClipRect(Area.adjusted(0, -2, 1, 2));
  for (const TCurve& C : Curves_) {
    QPainterPath Path;
    for (std::size_t I = 0; I < C.Y.size(); ++I) {
      const double X = XEnd_ * static_cast<double>(I) / static_cast<double>(C.Y.size() - 1);
      const QPointF Pt(Px(Area, X), AxisY(Area, Axis, AxisUnits(Axis, C.Y[I])));
      if (I == 0)
        Path.moveTo(Pt);
      else
        Path.lineTo(Pt);
    }
    P.setPen(QPen(C.Color, 1.6));
    P.drawPath(Path);
  }
  P.restore();
}

void TPercentilePlot::DrawLegend(QPainter& P, const QRect& Area) const {
  const QFontMetrics M(P.font());
  int Y = Area.top() + 6;
  for (const TCurve& C : Curves_) {
    P.setPen(QPen(C.Color, 2));
    P.drawLine(Area.left() + 8, Y + M.height() / 2, Area.left() + 28, Y + M.height() / 2);
    P.setPen(Qt::black);
    P.drawText(QPointF(Area.left() + 34, Y + M.ascent()), C.Label);
    Y += M.height() + 2;
  }
}
