/*
 * Paints a record's chart decorations on the shared chart bitmap: background and black plot area,
 * frame, title, summary text, min, max, average and standard-deviation lines, and Y-axis
 * gridlines. Drawing does nothing without a bitmap; DrawRefLine is the shared primitive, labelling
 * either at a marker or left of the frame.
 */
#include <algorithm>
#include <cmath>

#include "Graphs.h"
#include "engine/FloatText.h"
#include "engine/TickText.h"

namespace {
const char* const MicroSign = "\u00B5s";
}

void PaintBackground(TGraphHost& Host, TbufType& Rec) {
  if (!Graph.ChartBitmap) return;
  TChartCanvas& Canvas = Graph.ChartBitmap->Canvas;
  const QSize Window = Host.WindowSize();
  Canvas.BrushColor = ChartBackground;
  Canvas.BrushClear = false;
  // Covers the larger of window and bitmap in each direction: an 800 x 600 window over a 1000 x
  // 500 bitmap fills 1000 x 600.
  Canvas.FillRect(0, 0, std::max(Window.width(), Graph.ChartBitmap->Width()),
                  std::max(Window.height(), Graph.ChartBitmap->Height()));
  // The plot area inside the frame is filled black only after the background.
  Canvas.BrushColor = 0x000000;
  Canvas.FillRect(Rec.FrameLeft, Rec.FrameTop, Rec.FrameLeft + Rec.FrameWidth, Rec.FrameTop + Rec.FrameHeight);
}

void DrawFrame(TbufType& Rec) {
  if (!Graph.ChartBitmap) return;
  TChartCanvas& Canvas = Graph.ChartBitmap->Canvas;
  Canvas.PenColor = FrameColor;
  Canvas.PenWidth = 3;
  const int Right = Rec.FrameLeft + Rec.FrameWidth, Bottom = Rec.FrameTop + Rec.FrameHeight;
  Canvas.MoveTo(Rec.FrameLeft, Rec.FrameTop);
  Canvas.LineTo(Right, Rec.FrameTop);
  Canvas.LineTo(Right, Bottom);
  Canvas.LineTo(Rec.FrameLeft, Bottom);
}

void DrawTitle(TbufType& Rec, TColor Color) {
  if (!Graph.ChartBitmap) return;
  TChartCanvas& Canvas = Graph.ChartBitmap->Canvas;
  Canvas.FontColor = Color;
  Canvas.BrushClear = true;
  Canvas.TextOut(Rec.FrameLeft, 0, Rec.Name + "  -  " + std::to_string(Rec.Passes.size()) + " passes");
  // What the run had, not what it asked for: a refused high priority ran at normal.
  const std::string Priority =
      Rec.HighPriority && Rec.PriorityObtained ? "Priority Process: High" : "Priority Process: Normal";
  Canvas.FontColor = BlendColor(Color, ChartBackground, 0.4f);
  // The priority line sits one text height below the title, in the title colour blended with the
  // background.
  Canvas.TextOut(Rec.FrameLeft, Canvas.TextHeight(Priority), Priority);
}

void DrawSummary(TbufType& Rec, TColor Color) {
  if (!Graph.ChartBitmap) return;
  TChartCanvas& Canvas = Graph.ChartBitmap->Canvas;
  Canvas.FontColor = Color;
  Canvas.BrushClear = true;
  const int Right = Rec.FrameLeft + Rec.FrameWidth;
  const std::string First = "Shortest call took " + DurationText(Rec.MinTime) + MicroSign + ", Longest took " +
                            DurationText(Rec.MaxTime) + MicroSign + ", Average was " + FloatText(Rec.AvgTime);
  Canvas.TextOut(Right - Canvas.TextWidth(First), 0, First);
  const std::string Second = "Standard Deviation: " + FloatText(Rec.StdDev) + MicroSign;
  Canvas.TextOut(Right - Canvas.TextWidth(Second), Canvas.TextHeight(Second), Second);
}

void DrawMarker(int X, int Y, int Radius, TColor Color) {
  if (!Graph.ChartBitmap) return;
  TChartCanvas& Canvas = Graph.ChartBitmap->Canvas;
  Canvas.PenColor = Color;
  Canvas.BrushClear = true;
  // The box runs from X - Radius to X + Radius + 1, 11 pixels across for a radius of 5.
  Canvas.Ellipse(X - Radius, Y - Radius, X + Radius + 1, Y + Radius + 1);
}

void DrawRefLine(TbufType& Rec, const std::string& Text, int X, int Y, TColor Color, bool Marker, bool Above) {
  if (!Graph.ChartBitmap) return;
  TChartCanvas& Canvas = Graph.ChartBitmap->Canvas;
  Canvas.PenColor = Color;
  Canvas.PenWidth = 2;
  // The line always spans the frame's whole width at Y; X only places the marker and its label.
  Canvas.MoveTo(Rec.FrameLeft, Y);
  Canvas.LineTo(Rec.FrameLeft + Rec.FrameWidth, Y);
  Canvas.FontColor = BlendColor(Color, 0xFFFFFF, 0.5f);
  const int Width = Canvas.TextWidth(Text), Height = Canvas.TextHeight(Text);
  if (Marker) {
    DrawMarker(X, Y, 5, Color);
    Canvas.BrushClear = true;
    Canvas.TextOut(X - Width / 2, Above ? Y - Height - 3 : Y + 3, Text);
  } else {
    Canvas.BrushColor = ChartBackground;
    Canvas.BrushClear = false;
    // Without a marker the label ends 5 pixels left of the frame, centred on Y, on an opaque box
    // of the background colour.
    Canvas.TextOut(Rec.FrameLeft - 5 - Width, Y - Height / 2, Text);
  }
}

void DrawMinLine(TbufType& Rec) {
  // The minimum's label goes below its line and the maximum's above, each with a marker at the
  // pass where it occurred.
  DrawRefLine(Rec, Rec.MinText + MicroSign + " min", PassToX(Rec, Rec.MinIndex), TimeToY(Rec, Rec.MinTime),
              MinLineColor, true, false);
}

void DrawMaxLine(TbufType& Rec) {
  DrawRefLine(Rec, Rec.MaxText + MicroSign + " max", PassToX(Rec, Rec.MaxIndex), TimeToY(Rec, Rec.MaxTime),
              MaxLineColor, true, true);
}

void DrawAvgLine(TbufType& Rec) {
  DrawRefLine(Rec, Rec.AvgText, 0, TimeToY(Rec, Rec.AvgTime), AvgLineColor, false, false);
}

void DrawStdLines(TbufType& Rec) {
  DrawRefLine(Rec, "", 0, TimeToY(Rec, Rec.AvgTime - Rec.StdDev), StdLineColor, false, false);
  DrawRefLine(Rec, "", 0, TimeToY(Rec, Rec.AvgTime + Rec.StdDev), StdLineColor, false, false);
}

void DrawRefLines(TGraphHost& Host, TbufType& Rec) {
  DrawMinLine(Rec);
  DrawMaxLine(Rec);
  DrawAvgLine(Rec);
  if (Host.ShowStdRegionChecked()) DrawStdLines(Rec);
}

long double AxisStep(double MaxTime) noexcept {
  const long double Max = MaxTime;
  // At or above 125 the step is a tenth of the maximum but never under 125: 500 gives 125, 2000
  // gives 200; below 125 it is a tenth, 50 giving 5.
  if (Max / 125 >= 1) return std::max(Max / 10, 125.0L);
  return Max / 10;
}

int GridlineCount(double MaxTime) noexcept {
  const long double Step = AxisStep(MaxTime);
  // A zero, negative, NaN or infinite step, which follows from such a MaxTime, gives no gridlines.
  if (!(Step > 0) || !std::isfinite(static_cast<double>(Step))) return 0;
  // Rounded, not truncated: a ratio of 9.999... still gets its tenth line at the top.
  const long double Ratio = static_cast<long double>(MaxTime) / Step;
  return std::clamp(RoundInt(Ratio), 0, 100);
}

void DrawYAxis(TbufType& Rec) {
  const long double Step = AxisStep(Rec.MaxTime);
  DrawRefLine(Rec, FloatText(0.0) + MicroSign, 0, TimeToY(Rec, 0.0), AxisColor, false, false);
  const int Lines = GridlineCount(Rec.MaxTime);
  for (int I = 1; I <= Lines; ++I) {
    // With MaxTime 500 the step is 125 and the 4 lines sit at 125, 250, 375 and 500.
    const double V = static_cast<double>(Step * I);
    DrawRefLine(Rec, FloatText(V), 0, TimeToY(Rec, V), AxisColor, false, false);
  }
}
