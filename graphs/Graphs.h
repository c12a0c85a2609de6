#pragma once
// The chart of one benchmark: layout and scales, decorations, the three plots and the lazy
// drawing pipeline. Every routine draws into Graph.ChartBitmap and does nothing while it is null.
#include <cmath>
#include <string>

#include "GraphHost.h"
#include "ScanBitmaps.h"
#include "engine/Bench.h"
#include "engine/Colors.h"

// Process-wide chart state; tests reset it with `Graph = {};`.
struct TGraphState {
  bool BitmapStale = true;         // the bitmap's size must be matched to the pane before the next render
  bool GraphStale = true;          // the chart must be rendered again at the next idle repaint
  bool GraphBusy = false;          // a plot loop is running
  bool GraphAbort = false;         // Esc was pressed while a plot ran
  bool Rendering = false;          // RenderGraph is between its start and its end; runs are refused then
  bool Blitting = false;           // the finished bitmap is being shown: its paint must not install the idle repaint
  TGraphHost* IdleHost = nullptr;  // non-null while the idle repaint is installed
  // The record whose chart the bitmap holds, and whether it holds nothing of it (a record without
  // passes): a repaint copies the bitmap only while it belongs to the tab on show.
  const TbufType* BitmapRecord = nullptr;
  bool BitmapBlank = true;
  // The chart's one bitmap: created with the main window, freed (and null) when it goes.
  std::unique_ptr<TScanBitmap> ChartBitmap;
};
extern TGraphState Graph;

// Chart colours (TColor, 0x00BBGGRR).
inline constexpr TColor ChartBackground = 0x402020;
inline constexpr TColor FrameColor = 0x804040;
inline constexpr TColor TitleColor = 0xFFFF00;
inline constexpr TColor MinLineColor = 0x008800;
inline constexpr TColor MaxLineColor = 0x000080;
inline constexpr TColor AvgLineColor = 0x800000;
inline constexpr TColor StdLineColor = 0x405050;
inline constexpr TColor AxisColor = 0x552222;
inline constexpr TColor SortedBarColor = 0x334D4D;  // BlendColor(0x402020, 0x00FFFF, 0.2)
inline constexpr TColor HistogramColor = 0x999999;  // BlendColor(0x808080, 0xFFFFFF, 0.2)

// Round half to even of an extended-precision value, kept inside +-2^30 (NaN gives 0) so that
// no conversion overflows whatever the scales are.
inline int RoundInt(long double Value) noexcept {
  constexpr long double Limit = 1073741824.0L;
  if (!(Value > -Limit)) return Value != Value ? 0 : -1073741824;
  if (!(Value < Limit)) return 1073741824;
  return static_cast<int>(std::llrint(Value));  // default rounding mode: half to even
}

// RoundInt of the extended product A x B x C, multiplied left to right, without extended
// arithmetic wherever it cannot matter: both the double and the extended product lie within 2^-22
// of the exact one below 10^9 in size, so where the double product is more than 10^-6 from a half,
// both round to the same whole number. Near a half, at a NaN or far out, the extended product
// decides. C = 1 changes neither product: A x B.
inline int RoundProduct(double A, double B, double C = 1.0) noexcept {
  const double P = A * B * C;
  if (P > -1e9 && P < 1e9) {
    const long long Whole = static_cast<long long>(P);       // toward zero
    const double Fraction = P - static_cast<double>(Whole);  // exact, in (-1, 1)
    if (Fraction > -0.499999 && Fraction < 0.499999) return static_cast<int>(Whole);
    if (Fraction > 0.500001) return static_cast<int>(Whole + 1);
    if (Fraction < -0.500001) return static_cast<int>(Whole - 1);
  }
  return RoundInt(static_cast<long double>(A) * B * C);
}

// Layout and scales. LayoutGraph keeps DataWidth and DataHeight at 0 or more on a pane smaller
// than the margins, so no scale is negative.
void LayoutGraph(TGraphHost& Host, TbufType& Rec);
inline int PassToX(const TbufType& Rec, long long I) noexcept {
  return RoundProduct(static_cast<double>(I), Rec.XScale) + ChartMargin;
}
inline int TimeToY(const TbufType& Rec, double V) noexcept {
  return Rec.DataHeight + ChartMargin - RoundProduct(V, Rec.YScale);
}

// Decorations.
void PaintBackground(TGraphHost& Host, TbufType& Rec);
void DrawFrame(TbufType& Rec);
void DrawTitle(TbufType& Rec, TColor Color);
void DrawSummary(TbufType& Rec, TColor Color);
void DrawRefLines(TGraphHost& Host, TbufType& Rec);
void DrawMinLine(TbufType& Rec);
void DrawMaxLine(TbufType& Rec);
void DrawAvgLine(TbufType& Rec);
void DrawStdLines(TbufType& Rec);
void DrawRefLine(TbufType& Rec, const std::string& Text, int X, int Y, TColor Color, bool Marker, bool Above);
void DrawMarker(int X, int Y, int Radius, TColor Color);
void DrawYAxis(TbufType& Rec);
// The axis step S and the number of gridlines above zero (MaxTime / S rounded; 0 when S is 0).
long double AxisStep(double MaxTime) noexcept;
int GridlineCount(double MaxTime) noexcept;

// Plots.
void PlotScatter(TGraphHost& Host, TbufType& Rec);
void PlotSortedBars(TGraphHost& Host, TbufType& Rec);
void PlotHistogram(TGraphHost& Host, TbufType& Rec);
// The histogram peak's label: the duration of the pass that made the peak, in µs, centred on X
// with its bottom 3 pixels above Y.
void DrawPeakLabel(int X, int Y, double Us);
// Blend fraction of the scatter for a given XScale: min(0.75, max(0.2, 2 * XScale)).
float ScatterFraction(double XScale) noexcept;

// Pipeline.
void RenderGraph(TGraphHost& Host, TbufType& Rec);
// A run starts on Rec: its chart is cleared to the background and the pane shows that at once, so
// that the page of the tab the run chose never shows another benchmark's chart meanwhile.
void ClearChartForRun(TGraphHost& Host, TbufType& Rec);
void IdleRepaint(TGraphHost& Host);
// Installs IdleRepaint as the one-shot handler run when the event loop is about to wait (never
// inside processEvents). Installing twice before that gives one run.
void InstallIdleRepaint(TGraphHost& Host);
// The window calls this before it goes, so that no installed handler outlives its host.
void UninstallIdleRepaint() noexcept;

// The window's handlers forward here.
void drawPanePaint(TGraphHost& Host);
void FormResize(TGraphHost& Host);  // the chart's part; the pass-count update stays in the window
void Splitter1Moved(TGraphHost& Host);
void cbShowStdRegionClick(TGraphHost& Host);
void TabControl1Change(TGraphHost& Host);
void cbHighContrastClick(TGraphHost& Host);
// Esc (27) while a plot runs asks it to stop.
void FormKeyPress(int Key);
