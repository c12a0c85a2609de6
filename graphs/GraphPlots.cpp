#include <algorithm>
#include <cmath>
#include <vector>

#include "Graphs.h"
#include "engine/FloatText.h"

namespace {

const char* const AbortLine = "Graphing aborted by user.";

// GraphBusy is set for the plot's whole life and cleared however it ends.
struct TBusyScope {
  TBusyScope() noexcept { Graph.GraphBusy = true; }
  ~TBusyScope() { Graph.GraphBusy = false; }
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;
};

// Reports progress after every Every-th item (I = 0, Every, 2 Every, ...) without a division per item.
class TProgressCadence {
 public:
  TProgressCadence(TStageHost& Host, std::size_t Count) noexcept
      : FHost(Host),
        FCount(static_cast<double>(Count)),
        FEvery(ProgressStep(static_cast<double>(Count), Host.ProgressWidth())) {}
  // True when item I got a report.
  bool Step(std::size_t I) {
    if (FLeft-- != 0) return false;
    FLeft = FEvery - 1;
    Report(I);
    return true;
  }
  void Report(std::size_t I) { FHost.ShowProgress(static_cast<double>(I) / FCount); }
  int32_t Every() const noexcept { return FEvery; }

 private:
  TStageHost& FHost;
  double FCount;
  int32_t FEvery;
  int32_t FLeft = 0;
};

// A scan plot's start: GraphBusy set for the plot's life, then its stage shown, then progress
// reported over Count items.
struct TPlotRun {
  TPlotRun(TStageHost& Host, const char* Stage, float Fraction, std::size_t Items)
      : Count(Items), Progress((Host.ShowStage(Stage, 0x00FF00, Fraction), Host), Items) {}
  TBusyScope Busy;
  const std::size_t Count;
  TProgressCadence Progress;
};

// Hands the items 0 .. Count - 1 to Body(First, Last) in pieces that end where a progress report
// falls (items 0, Every, 2 Every, ...), calling Report(I) after each such piece; a Report that
// returns true ends the walk. Between two reports no host call is made, so nothing the host
// holds (the abort flag, the check boxes) can change inside a piece.
template <class TBody, class TReport>
void InReportPieces(std::size_t Count, int32_t Every, TBody&& Body, TReport&& Report) {
  const std::size_t Step = static_cast<std::size_t>(std::max(Every, 1));
  std::size_t First = 0, NextReport = 0;
  while (First < Count) {
    const std::size_t Last = std::min(NextReport, Count - 1);
    Body(First, Last);
    if (Last == NextReport) {
      if (Report(Last)) return;
      NextReport += Step;
    }
    First = Last + 1;
  }
}

// The last item J in [I, Last] that PassToX puts in the same pixel column X as item I. Columns
// grow with the item, so the scale gives a first guess that a step or two either way corrects.
std::size_t ColumnEnd(const TbufType& Rec, std::size_t I, std::size_t Last, int X) {
  std::size_t J = I;
  if (Rec.XScale > 0 && Rec.XScale < 1) {
    const double Guess = (X - ChartMargin + 0.5) / Rec.XScale;
    if (Guess > static_cast<double>(I)) J = Guess >= static_cast<double>(Last) ? Last : static_cast<std::size_t>(Guess);
    while (J > I && PassToX(Rec, static_cast<long long>(J)) != X) --J;
  }
  while (J < Last && PassToX(Rec, static_cast<long long>(J + 1)) == X) ++J;
  return J;
}

// InReportPieces over a plot's items, handed on a column at a time: Column(I, End, X) for each run
// of items I .. End that PassToX puts in pixel column X (a run never crosses a report).
template <class TColumn, class TReport>
void InColumnPieces(const TbufType& Rec, TPlotRun& Plot, TColumn&& Column, TReport&& Report) {
  InReportPieces(
      Plot.Count, Plot.Progress.Every(),
      [&](std::size_t First, std::size_t Last) {
        for (std::size_t I = First; I <= Last;) {
          const int X = PassToX(Rec, static_cast<long long>(I));
          const std::size_t End = ColumnEnd(Rec, I, Last, X);
          Column(I, End, X);
          I = End + 1;
        }
      },
      Report);
}

bool ObeyAbort(TStageHost& Host) {
  if (!Graph.GraphAbort) return false;
  Graph.GraphAbort = false;
  Host.AppendStatus(AbortLine);
  return true;
}

}  // namespace

float ScatterFraction(double XScale) noexcept { return static_cast<float>(std::min(0.75, std::max(0.2, 2 * XScale))); }

void PlotScatter(TGraphHost& Host, TbufType& Rec) {
  if (!Graph.ChartBitmap) return;
  TPlotRun Plot(Host, "Scatter Graphing...", 0.9f, Rec.Passes.size());
  const float F = ScatterFraction(Rec.XScale);
  // Blending toward white treats the three bytes alike and each byte alone: one table of
  // BlendColor's results serves every channel.
  uint32_t Toward[256];
  for (uint32_t B = 0; B < 256; ++B) Toward[B] = BlendColor(B * 0x010101u, 0xFFFFFF, F) & 0xFFu;
  TScanBitmap& Bitmap = *Graph.ChartBitmap;
  bool HighContrast = Host.HighContrastChecked();
  // Every point blends its pixel the same way, so a run of consecutive passes on one pixel is
  // blended once per pass there and then, with the pixel held in a register.
  auto Mark = [&](int X, int Y, uint32_t Hits) {
    uint32_t* P = Bitmap.PixelPtr(X, Y);
    if (P == nullptr) return;  // a pane smaller than the margins can put points off the bitmap
    if (HighContrast) {
      *P = 0xFFFFFF;
      return;
    }
    auto Blend = [&Toward](uint32_t W) {
      return Toward[(W >> 16) & 0xFF] << 16 | Toward[(W >> 8) & 0xFF] << 8 | Toward[W & 0xFF];
    };
    uint32_t W = Blend(*P);
    for (uint32_t K = 1; K < Hits; ++K) {
      const uint32_t Next = Blend(W);
      if (Next == W) break;  // white, or as near as the blend gets
      W = Next;
    }
    *P = W;
  };
  InColumnPieces(
      Rec, Plot,
      [&](std::size_t I, std::size_t End, int X) {
        int RunY = TimeToY(Rec, Duration(Rec.Passes[I]));
        uint32_t Hits = 1;
        for (std::size_t K = I + 1; K <= End; ++K) {
          const int Y = TimeToY(Rec, Duration(Rec.Passes[K]));
          if (Y == RunY) {
            ++Hits;
            continue;
          }
          Mark(X, RunY, Hits);
          RunY = Y;
          Hits = 1;
        }
        Mark(X, RunY, Hits);
      },
      [&](std::size_t I) {
        // The check box can change only while messages are pumped, which the loop never does:
        // it is read again after every progress report all the same.
        Plot.Progress.Report(I);
        HighContrast = Host.HighContrastChecked();
        return false;
      });
}

void PlotSortedBars(TGraphHost& Host, TbufType& Rec) {
  if (!Graph.ChartBitmap) return;
  TPlotRun Plot(Host, "Sorted Bar Graphing...", 0.7f, Rec.SortedPasses.size());
  TChartCanvas& Canvas = Graph.ChartBitmap->Canvas;
  Canvas.PenColor = SortedBarColor;
  Canvas.PenWidth = 1;
  const uint32_t Word = PixelWord(SortedBarColor);
  const int Base = Rec.DataHeight + ChartMargin;
  // Bars of one pixel column share colour and baseline, so their union is the tallest bar up
  // (and the deepest down, for a negative height): one fill per column gives the same pixels as
  // a line per bar.
  int Column = 0, Up = 0, Down = 0;
  bool Open = false;
  auto Flush = [&] {
    if (!Open) return;
    if (Up > 0) Graph.ChartBitmap->FillPixels(Column, Base - Up + 1, Column + 1, Base + 1, Word);
    if (Down > 0) Graph.ChartBitmap->FillPixels(Column, Base, Column + 1, Base + Down, Word);
    Open = false;
  };
  // Sorted longest first, the heights in a column fall from its first bar to its last: those
  // two give the column's reach up and down.
  auto Height = [&Rec](std::size_t I) { return RoundProduct(Duration(Rec.SortedPasses[I]), Rec.YScale); };
  int LastX = 0, LastH = 0;
  bool Aborted = false;
  InColumnPieces(
      Rec, Plot,
      [&](std::size_t I, std::size_t End, int X) {
        const int H1 = Height(I), H2 = End == I ? H1 : Height(End);
        if (!Open || X != Column) {
          Flush();
          Column = X;
          Up = Down = 0;
          Open = true;
        }
        Up = std::max({Up, H1, H2});
        Down = std::max({Down, -H1, -H2});
        LastX = X;
        LastH = H2;
      },
      [&](std::size_t I) {
        Plot.Progress.Report(I);
        if (!Graph.GraphAbort) return false;
        Aborted = true;
        return true;
      });
  Flush();
  Canvas.MoveTo(LastX, Base - LastH);
  if (Aborted) ObeyAbort(Host);
}

void DrawPeakLabel(int X, int Y, double V) {
  if (!Graph.ChartBitmap) return;
  TChartCanvas& Canvas = Graph.ChartBitmap->Canvas;
  const std::string Text = FloatText(V / 100) + "\u00B5s";
  Canvas.TextOut(X - Canvas.TextWidth(Text) / 2, Y - Canvas.TextHeight(Text) - 3, Text);
}

void PlotHistogram(TGraphHost& Host, TbufType& Rec) {
  if (!Graph.ChartBitmap) return;
  TBusyScope Busy;
  // Bins are a hundredth of a pixel of the y scale; there are never more than 100 per pixel of
  // the data height, whatever the record holds.
  const long double Spread = static_cast<long double>(Rec.MaxTime - Rec.MinTime) * Rec.YScale * 100;
  const int MaxBins = 100 * std::max(Rec.DataHeight, 0) + 1;
  const int BinCount = std::clamp(RoundInt(Spread) + 1, 1, MaxBins);
  std::vector<int32_t> Bins(static_cast<std::size_t>(BinCount), 0);
  Host.AppendStatus("histogram buffer length = " + std::to_string(BinCount));
  Host.ShowStage("Histogram Graphing...", 0x00FF00, 0.7f);
  TProgressCadence Progress(Host, Bins.size());
  TChartCanvas& Canvas = Graph.ChartBitmap->Canvas;
  Canvas.PenColor = HistogramColor;
  Canvas.PenWidth = 1;

  // The peak is the first bin, in pass order, to reach the highest count: on a tie the label
  // goes to the bin that got there first.
  int32_t MaxCount = 0;
  int PeakBin = 0;
  std::size_t PeakPass = 0;
  const std::size_t Count = Rec.Passes.size();
  for (std::size_t I = 0; I < Count; ++I) {
    const int B = std::clamp(RoundProduct(Duration(Rec.Passes[I]) - Rec.MinTime, Rec.YScale, 100.0), 0, BinCount - 1);
    const int32_t N = ++Bins[static_cast<std::size_t>(B)];
    if (N > MaxCount) {
      MaxCount = N;
      PeakBin = B;
      PeakPass = I;
    }
  }

  const int Base = Rec.DataHeight + ChartMargin;
  for (int J = 0; J < BinCount; ++J) {
    // A single bin stands at the left end, where the shortest pass is.
    const int X = BinCount > 1 ? RoundInt(static_cast<long double>(Rec.DataWidth) * J / (BinCount - 1)) + ChartMargin
                               : ChartMargin;
    const int H = MaxCount > 0 ? RoundInt(static_cast<long double>(Bins[static_cast<std::size_t>(J)]) / MaxCount *
                                          Rec.MinTime * Rec.YScale)
                               : 0;
    Canvas.MoveTo(X, Base);
    Canvas.LineTo(X, Base - H);
    // DrawPeakLabel takes its value in hundredths of a microsecond and divides it back for the text:
    // the peak's duration goes in scaled by 100.
    if (J == PeakBin && MaxCount > 0) DrawPeakLabel(X, Base - H, Duration(Rec.Passes[PeakPass]) * 100);
    Progress.Step(static_cast<std::size_t>(J));
    if (ObeyAbort(Host)) return;
  }
}
