#include <algorithm>
#include <cmath>

#include "Graphs.h"
#include "engine/FloatText.h"
#include "engine/TickText.h"

namespace {

std::string CutText(std::string Text) {
  if (Text.size() > MaxNameLength) Text.resize(MaxNameLength);
  return Text;
}

}  // namespace

void LayoutGraph(TGraphHost& Host, TbufType& Rec) {
  const QSize Pane = Host.PaneClientSize();
  int DataWidth = Pane.width();
  int DataHeight = Pane.height();
  // Text is measured with the chart's font even before the window has made its bitmap.
  TScanBitmap Spare;
  TChartCanvas& Canvas = Graph.ChartBitmap ? Graph.ChartBitmap->Canvas : Spare.Canvas;
  Canvas.BrushClear = true;
  Canvas.FontColor = 0xFFFFFF;
  Canvas.FontName = "Tahoma";
  Canvas.PenWidth = 2;

  Rec.MinText = CutText(DurationText(Rec.MinTime));
  Rec.MinTextWidth = Canvas.TextWidth(Rec.MinText);
  Rec.AvgText = CutText(FloatText(Rec.AvgTime));
  Rec.AvgTextWidth = Canvas.TextWidth(Rec.AvgText);
  Rec.MaxText = CutText(DurationText(Rec.MaxTime));
  Rec.MaxTextWidth = Canvas.TextWidth(Rec.MaxText);
  Rec.LabelWidth = std::max({Rec.MinTextWidth, Rec.AvgTextWidth, Rec.MaxTextWidth});

  // A pane smaller than the margins leaves an empty data region rather than negative scales.
  DataWidth = std::max(0, DataWidth - (Rec.LabelWidth + ChartMargin));
  DataHeight = std::max(0, DataHeight - 100);
  Rec.DataWidth = DataWidth;
  Rec.DataHeight = DataHeight;
  Rec.FrameLeft = ChartMargin;
  Rec.FrameTop = 25;
  Rec.FrameWidth = DataWidth;
  Rec.FrameHeight = DataHeight + ChartMargin;

  const std::size_t Count = Rec.Passes.size();
  Rec.XScale =
      Count > 0 ? static_cast<double>(static_cast<long double>(DataWidth) / static_cast<long double>(Count)) : 0.0;

  const long double MaxTime = Rec.MaxTime, MinTime = Rec.MinTime;
  double Unit = static_cast<double>(MaxTime / 125 > 1 ? 125.0L : (MaxTime - MinTime) / 10);
  // All passes equal (or a single pass) give no spread: the unit is then 1 us, and a chart of
  // zero-length passes still gets a top of one unit.
  if (!(Unit > 0) || !std::isfinite(Unit)) Unit = 1.0;
  long double Top = std::ceil(MaxTime / Unit) * Unit;
  if (!(Top > 0) || !std::isfinite(static_cast<double>(Top))) Top = Unit;
  Rec.YScale = static_cast<double>(DataHeight / Top);
}
