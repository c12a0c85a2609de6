/*
 * Paints the percentile plot. SetCurves stores the axis end and the curves and asks for a repaint;
 * each paint reads only those two fields. Every paint derives the duration axis from all samples
 * and marks, fits the plot rectangle around the labels, then draws in layers: grid and labels,
 * bands, curves and marks, legend. Each later layer covers the earlier ones. X positions go from
 * decades through Px, y positions from axis units through AxisY.
 */
#include "PercentilePlot.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// Where a value in axis units lies, from the area's bottom (Lo) to its top (Hi); an open end of a
// band lies at the area's edge.
double AxisY(const QRect& Area, const TDurationAxis& Axis, double Units) {
  // Worked example: Lo 0, Hi 100, Units 25, bottom 300, height 200 gives 300 - 0.25 * 200 = 250.
  Units = std::clamp(Units, Axis.Lo, Axis.Hi);
  return Area.bottom() - (Units - Axis.Lo) / (Axis.Hi - Axis.Lo) * Area.height();
}

double SampleX(const TSampledCurve& C, std::size_t I) {
  // Samples are evenly spaced from 0 to the curve's own end: 5 samples with XEnd 2 lie at 0, 0.5,
  // 1, 1.5 and 2. A single sample lies at 0.
  return C.Y.size() > 1 ? C.XEnd * static_cast<double>(I) / static_cast<double>(C.Y.size() - 1) : 0.0;
}

// The band's fill: the curve's colour, faint enough that other curves read through it.
QColor BandColor(const QColor& Curve) {
  QColor C = Curve;
  // Alpha 45 of 255.
  C.setAlpha(45);
  return C;
}

// The size is set in pixels on the painter's font in paintEvent, not in points.
constexpr int LabelPixels = 11;  // fixed: labels stay readable however the window is sized

}  // namespace

TPercentilePlot::TPercentilePlot(QWidget* Parent) : QWidget(Parent) {
  setObjectName("PercentilePlot");
  setMinimumSize(320, 220);
  // With the white Window colour below, every repaint starts on a white background, including one
  // that draws nothing else.
  setAutoFillBackground(true);
  QPalette P = palette();
  P.setColor(QPalette::Window, Qt::white);
  setPalette(P);
}

void TPercentilePlot::SetCurves(double XEnd, std::vector<TCurve> Curves) {
  XEnd_ = XEnd;
  Curves_ = std::move(Curves);
  // update schedules the repaint; nothing is drawn here.
  update();
}

TDurationAxis TPercentilePlot::YAxis(int Pixels, const QLocale& Locale) const {
  double YMax = 0.0, YMin = 0.0;
  const auto Take = [&](double V) {
    YMax = std::max(YMax, V);
    // Zeros and negatives never become YMin, and YMax starts at 0. Values 0, 3 and 120 give YMin 3
    // and YMax 120, which is at least 20 times 3, so the axis is logarithmic. Marks count too, so
    // a summary's figures stay inside the axis.
    if (V > 0.0 && (YMin == 0.0 || V < YMin)) YMin = V;
  };
  for (const TCurve& C : Curves_) {
    for (const double V : C.Samples.Y) Take(V);
    for (const QPointF& M : C.Marks) Take(M.y());
  }
  return DurationAxis(YMin, YMax, Pixels, Locale);
}

// The height left for the curves does not depend on the axis; its width does, through the labels.
QRect TPercentilePlot::PlotArea(const TDurationAxis& Axis, const QLocale& Locale, const QFontMetrics& M) const {
  int LabelWidth = 0;
  for (const TDurationTick& Tick : Axis.Ticks) LabelWidth = std::max(LabelWidth, M.horizontalAdvance(Tick.Label));
  const int Left = LabelWidth + 10;
  // The last whole decade's label is centred on the right edge, so half its width is kept free
  // there.
  const int LastDecadeHalf = M.horizontalAdvance(DecadeLabel(static_cast<int>(XEnd_), Locale)) / 2;
  // Two text lines and 4 px are kept above for the duration title; four lines and 12 px in all
  // leave room for the decade labels and the percentile title below.
  return QRect(Left, 2 * M.height() + 4, width() - Left - LastDecadeHalf - 4, height() - 4 * M.height() - 12);
}

void TPercentilePlot::paintEvent(QPaintEvent*) {
  QPainter P(this);
  P.setRenderHint(QPainter::Antialiasing);
  QFont F = font();
  F.setPixelSize(LabelPixels);
  P.setFont(F);
  const QLocale Locale = QLocale::system();
  const QFontMetrics M(F);
  // A first axis at 0 pixels gives the height, which does not depend on the axis. The axis made
  // for that height decides whether steps at 2 and 5 get labels, and its labels then set the final
  // width.
  const TDurationAxis Axis = YAxis(PlotArea(YAxis(0, Locale), Locale, M).height(), Locale);
  const QRect Area = PlotArea(Axis, Locale, M);
  // An area under 20 px either way draws nothing beyond the white background.
  if (Area.width() < 20 || Area.height() < 20) return;
  DrawAxes(P, Area, Axis, Locale);
  DrawBands(P, Area, Axis);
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
  // The light grid goes first so that the black frame and labels lie over it.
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

void TPercentilePlot::DrawBands(QPainter& P, const QRect& Area, const TDurationAxis& Axis) const {
  P.save();
  P.setClipRect(Area);
  P.setPen(Qt::NoPen);
  for (const TCurve& C : Curves_) {
    const TSampledCurve& S = C.Samples;
    if (S.Low.empty()) continue;
    QPolygonF Band;
    const auto Y = [&](double Us) { return AxisY(Area, Axis, std::isinf(Us) ? Axis.Hi : AxisUnits(Axis, Us)); };
    // The outline runs along High from left to right, then back along Low from right to left,
    // closing the band.
    for (std::size_t I = 0; I < S.High.size(); ++I) Band << QPointF(Px(Area, SampleX(S, I)), Y(S.High[I]));
    for (std::size_t I = S.Low.size(); I-- > 0;) Band << QPointF(Px(Area, SampleX(S, I)), Y(S.Low[I]));
    P.setBrush(BandColor(C.Color));
    P.drawPolygon(Band);
  }
  P.restore();
}

void TPercentilePlot::DrawCurves(QPainter& P, const QRect& Area, const TDurationAxis& Axis) const {
  P.save();
  // The clip reaches 3 px beyond the area so marks and round pen ends on its edge are not cut in
  // half.
  P.setClipRect(Area.adjusted(-3, -3, 3, 3));
  std::vector<const TCurve*> Order;
  for (const TCurve& C : Curves_) Order.push_back(&C);
  // Widest first, so narrower curves are painted over it; curves of equal width keep their given
  // order.
  std::stable_sort(Order.begin(), Order.end(), [](const TCurve* A, const TCurve* B) { return A->Width > B->Width; });
  for (const TCurve* C : Order) {
    const TSampledCurve& S = C->Samples;
    for (const QPointF& M : C->Marks) {
      P.setPen(QPen(C->Color, 2.0));
      P.drawEllipse(QPointF(Px(Area, M.x()), AxisY(Area, Axis, AxisUnits(Axis, M.y()))), 3.5, 3.5);
    }
    // A curve with marks only has no samples and stops here.
    if (S.Y.empty()) continue;
    QPainterPath Path;
    for (std::size_t I = 0; I < S.Y.size(); ++I) {
      const QPointF Pt(Px(Area, SampleX(S, I)), AxisY(Area, Axis, AxisUnits(Axis, S.Y[I])));
      if (I == 0)
        Path.moveTo(Pt);
      else
        Path.lineTo(Pt);
    }
    P.setPen(QPen(C->Color, C->Width, Qt::SolidLine, Qt::RoundCap));
    if (S.Y.size() == 1) {
      // A single pass is a point on the axis's left edge.
      P.setBrush(C->Color);
      // The path holds only a move, so the dot is drawn at its current position. The brush is
      // cleared afterwards, so later paths are not filled.
      P.drawEllipse(Path.currentPosition(), C->Width + 1.5, C->Width + 1.5);
      P.setBrush(Qt::NoBrush);
    } else {
      P.drawPath(Path);
    }
  }
  P.restore();
}

void TPercentilePlot::DrawLegend(QPainter& P, const QRect& Area) const {
  const QFontMetrics M(P.font());
  int Y = Area.top() + 6;
  const auto Entry = [&](const QString& Text) {
    P.setPen(Qt::black);
    // A caption longer than the plot is wide (a long host name) is shortened in its middle.
    const int Room = std::max(0, width() - Area.left() - 34 - 4);
    P.drawText(QPointF(Area.left() + 34, Y + M.ascent()), M.elidedText(Text, Qt::ElideMiddle, Room));
    Y += M.height() + 2;
  };
  for (const TCurve& C : Curves_) {
    // The legend's sample line is capped at 3 px, so the 4.5 px baseline pen stays within its row.
    P.setPen(QPen(C.Color, std::min(C.Width, 3.0)));
    P.drawLine(Area.left() + 8, Y + M.height() / 2, Area.left() + 28, Y + M.height() / 2);
    Entry(C.Label);
    if (C.Samples.Low.empty()) continue;
    // Y has already moved past the curve's caption here, so the swatch sits beside the band's own
    // caption line.
    P.fillRect(QRect(Area.left() + 8, Y + 2, 20, M.height() - 4), BandColor(C.Color));
    Entry(tr("95 % interval of each percentile of %1").arg(C.Label));
  }
}
