// Guards the three plots: scatter brightening and its blend fractions, sorted bars drawn per
// column giving the same pixels as per bar, histogram bins, bar heights and peak label (ties,
// single bin), progress cadence, and Esc stopping the plots that obey it.
#include <gtest/gtest.h>

#include <QRect>
#include <cstdint>

#include "FakeGraphHost.h"
#include "engine/FloatText.h"
#include "engine/ProgressStep.h"

// A named namespace: its fixture is the base of test classes that have external linkage.
namespace plots_test {

class Plots : public testing::Test {
 protected:
  void SetUp() override {
    Graph = {};
    Graph.ChartBitmap = std::make_unique<TScanBitmap>();
    Host.Pane = Host.Window = {300, 200};
    Graph.ChartBitmap->SetSize(300, 200);
  }
  void TearDown() override { Graph.ChartBitmap.reset(); }
  void Prepare(TbufType& Rec) {
    LayoutGraph(Host, Rec);
    PaintBackground(Host, Rec);
    // The histogram's label takes the font that the summary leaves.
    Graph.ChartBitmap->Canvas.FontColor = TitleColor;
    Graph.ChartBitmap->Canvas.BrushClear = true;
  }
  int CountIn(QRect R, TColor Color) {
    int N = 0;
    for (int Y = R.top(); Y <= R.bottom(); ++Y)
      for (int X = R.left(); X <= R.right(); ++X) N += Rgb(*Graph.ChartBitmap, X, Y) == Px(Color);
    return N;
  }
  TFakeGraphHost Host;
};

// A record whose passes all land on pixel (50, 140) of a black bitmap.
TbufType OnePixelRecord(std::size_t Count, double XScale) {
  TbufType Rec = MakeRecord(std::vector<double>(Count, 10.0));
  Rec.XScale = XScale;
  Rec.YScale = 1;
  Rec.DataHeight = 100;
  return Rec;
}

std::vector<double> SkewedDurations(std::size_t Count) {
  std::vector<double> D;
  uint32_t State = 12345;
  for (std::size_t I = 0; I < Count; ++I) {
    State = State * 134775813u + 1u;
    const double U = State / 4294967296.0;
    D.push_back(U < 0.01 ? 30 + U * 4000 : 15 + 10 * U * U);
  }
  return D;
}

}  // namespace plots_test

using namespace plots_test;

TEST_F(Plots, ScatterBrightensAPixelStepByStep) {
  struct TCase {
    double XScale;
    std::vector<int32_t> Sequence;
  };
  const TCase Cases[] = {{0.1, {0x333333, 0x5C5C5C, 0x7D7D7D, 0x979797, 0xACACAC, 0xBDBDBD}},
                         {0.5, {0xBFBFBF, 0xEFEFEF, 0xFBFBFB, 0xFEFEFE, 0xFFFFFF}}};
  for (const TCase& C : Cases) {
    TbufType Rec = OnePixelRecord(1, C.XScale);
    Graph.ChartBitmap->Canvas.BrushColor = 0;
    Graph.ChartBitmap->Canvas.FillRect(0, 0, 300, 200);
    for (int32_t Expected : C.Sequence) {
      PlotScatter(Host, Rec);
      EXPECT_EQ(Rgb(*Graph.ChartBitmap, 50, 140), Expected) << C.XScale;
    }
  }
  // Several passes on one pixel within one plot: passes 0 to 4 round to x = 50 at 0.1, and pass 5
  // too is past the half in extended precision (5 x 0.1000000000000000055).
  TbufType Rec = OnePixelRecord(6, 0.1);
  Graph.ChartBitmap->Canvas.FillRect(0, 0, 300, 200);
  PlotScatter(Host, Rec);
  EXPECT_EQ(Rgb(*Graph.ChartBitmap, 50, 140), 0xACACAC);
  EXPECT_EQ(Rgb(*Graph.ChartBitmap, 51, 140), 0x333333);
}

TEST_F(Plots, ScatterFractions) {
  EXPECT_FLOAT_EQ(ScatterFraction(0.1), 0.2f);
  EXPECT_FLOAT_EQ(ScatterFraction(0.01), 0.2f);
  EXPECT_FLOAT_EQ(ScatterFraction(0.5), 0.75f);
  EXPECT_FLOAT_EQ(ScatterFraction(0.3), 0.6f);
}

TEST_F(Plots, HighContrastPointsArePureWhite) {
  Host.HighContrast = true;
  TbufType Rec = OnePixelRecord(6, 0.1);
  Graph.ChartBitmap->Canvas.BrushColor = 0x402020;
  Graph.ChartBitmap->Canvas.FillRect(0, 0, 300, 200);
  PlotScatter(Host, Rec);
  EXPECT_EQ(*Graph.ChartBitmap->PixelPtr(50, 140), 0x00FFFFFFu);
}

TEST_F(Plots, ScatterStageAndProgressCadence) {
  struct TCase {
    std::size_t Passes;
    int Strip;
    std::size_t Reports;
    double Second;
  };
  const TCase Cases[] = {{9000, 976, 1000, 9.0 / 9000}, {500, 976, 500, 1.0 / 500}, {500, 0, 1, 0}};
  for (const TCase& C : Cases) {
    TbufType Rec = MakeRecord(std::vector<double>(C.Passes, 10.0));
    Prepare(Rec);
    Host.StripWidth = C.Strip;
    Host.Progress.clear();
    Host.Stages.clear();
    PlotScatter(Host, Rec);
    ASSERT_EQ(Host.Stages.size(), 1u);
    EXPECT_EQ(Host.Stages[0].first, "Scatter Graphing...");
    EXPECT_FLOAT_EQ(Host.Stages[0].second, 0.9f);
    ASSERT_EQ(Host.Progress.size(), C.Reports) << C.Passes;
    EXPECT_EQ(Host.Progress[0], 0.0);
    if (C.Reports > 1) {
      EXPECT_DOUBLE_EQ(Host.Progress[1], C.Second);
    }
    EXPECT_FALSE(Graph.GraphBusy);
  }
}

// The sorted bars are filled once per pixel column; drawing every bar as a line must give the
// same bitmap, bar for bar.
TEST_F(Plots, SortedBarsPerColumnEqualEveryBarDrawn) {
  for (std::size_t Count : {3000u, 4321u, 100u, 1u, 250000u}) {
    std::vector<double> D = SkewedDurations(Count);
    D[0] = 0;                                   // a bar of no height
    if (Count > 100) D[7] = D[Count / 2] = -3;  // bars down from the base line
    TbufType Rec = MakeRecord(D);
    Prepare(Rec);
    PlotSortedBars(Host, Rec);
    const QImage PerColumn = Graph.ChartBitmap->Image().copy();

    PaintBackground(Host, Rec);
    TChartCanvas& C = Graph.ChartBitmap->Canvas;
    C.PenColor = SortedBarColor;
    C.PenWidth = 1;
    const int Base = Rec.DataHeight + 50;
    for (std::size_t I = 0; I < Count; ++I) {
      C.MoveTo(PassToX(Rec, static_cast<long long>(I)), Base);
      C.LineTo(PassToX(Rec, static_cast<long long>(I)),
               Base - RoundInt(static_cast<long double>(Duration(Rec.SortedPasses[I])) * Rec.YScale));
    }
    EXPECT_TRUE(PerColumn == Graph.ChartBitmap->Image()) << Count;
    if (Count > 1) {
      EXPECT_GT(CountIn(QRect(0, 0, 300, 200), SortedBarColor), 0);
    }
  }
}

// Runs of points on one pixel are blended together; blending every point alone, in pass order,
// must give the same bitmap, with many passes per column, passes off the bitmap, high contrast
// and a check box that changes at a progress report.
TEST_F(Plots, ScatterEqualsEveryPointBlendedAlone) {
  for (bool HighContrast : {false, true}) {
    for (std::size_t Count : {1u, 500u, 4321u, 250000u}) {
      std::vector<double> D = SkewedDurations(Count);
      if (Count > 100) {
        for (std::size_t I = 40; I < 140; ++I) D[I] = 16.0;  // a long run on one pixel
        D[Count / 2] = -500;                                 // below the bitmap
      }
      TbufType Rec = MakeRecord(D);
      Prepare(Rec);
      Host.HighContrast = HighContrast;
      Host.ContrastFlipsAtReport = 3;
      Host.Progress.clear();
      PlotScatter(Host, Rec);
      const QImage Runs = Graph.ChartBitmap->Image().copy();

      Host.HighContrast = HighContrast;
      PaintBackground(Host, Rec);
      uint32_t Toward[256];
      for (uint32_t B = 0; B < 256; ++B)
        Toward[B] = BlendColor(B * 0x010101u, 0xFFFFFF, ScatterFraction(Rec.XScale)) & 0xFFu;
      const int32_t Every = ProgressStep(static_cast<double>(Count), Host.ProgressWidth());
      bool Contrast = HighContrast;
      int Reports = 0;
      for (std::size_t I = 0; I < Count; ++I) {
        if (uint32_t* P = Graph.ChartBitmap->PixelPtr(PassToX(Rec, static_cast<long long>(I)),
                                                      TimeToY(Rec, Duration(Rec.Passes[I])))) {
          const uint32_t W = *P;
          *P = Contrast ? 0xFFFFFF : Toward[(W >> 16) & 0xFF] << 16 | Toward[(W >> 8) & 0xFF] << 8 | Toward[W & 0xFF];
        }
        if (I % static_cast<std::size_t>(Every) == 0 && ++Reports == 3) Contrast = !Contrast;
      }
      EXPECT_TRUE(Runs == Graph.ChartBitmap->Image()) << Count << (HighContrast ? " high contrast" : "");
      Host.ContrastFlipsAtReport = 0;
    }
  }
}

TEST_F(Plots, TallestSortedBarReachesTheLongestPassLine) {
  TbufType Rec = MakeRecord({10, 40, 20});
  Prepare(Rec);
  PlotSortedBars(Host, Rec);
  const int Base = Rec.DataHeight + 50, X = PassToX(Rec, 0);
  EXPECT_EQ(CountIn(QRect(X, 0, 1, 200), SortedBarColor), Base - TimeToY(Rec, 40));
  EXPECT_EQ(Rgb(*Graph.ChartBitmap, X, TimeToY(Rec, 40) + 1), Px(SortedBarColor));
  EXPECT_EQ(Rgb(*Graph.ChartBitmap, X, TimeToY(Rec, 40)), 0);
  EXPECT_EQ(Host.Status, std::vector<std::string>{"Sorted Bar Graphing..."});
}

struct THistogramCase {
  const char* Name;
  std::vector<double> Durations;
  std::vector<int> Counts;  // expected count of every bin that holds passes: first, last
  int PeakBin;              // 0 first, 1 last
  std::string Label;
};

class Histogram : public Plots, public testing::WithParamInterface<THistogramCase> {};

// Draws the histogram as it is expected on a second run of the background and compares.
TEST_P(Histogram, BarsAndPeakLabel) {
  const THistogramCase& P = GetParam();
  TbufType Rec = MakeRecord(P.Durations);
  Prepare(Rec);
  PlotHistogram(Host, Rec);
  const QImage Drawn = Graph.ChartBitmap->Image().copy();
  const long double Spread = static_cast<long double>(Rec.MaxTime - Rec.MinTime) * Rec.YScale * 100;
  const int Bins = RoundInt(Spread) + 1;
  ASSERT_EQ(Host.Status.at(0), "histogram buffer length = " + std::to_string(Bins));
  EXPECT_EQ(Host.Status.at(1), "Histogram Graphing...");

  PaintBackground(Host, Rec);
  TChartCanvas& C = Graph.ChartBitmap->Canvas;
  C.BrushClear = true;
  C.PenColor = HistogramColor;
  C.PenWidth = 1;
  const int Base = Rec.DataHeight + 50;
  const int MaxCount = std::max(P.Counts.front(), P.Counts.back());
  const int Xs[2] = {50, Bins > 1 ? 50 + Rec.DataWidth : 50};
  for (int K = 0; K < static_cast<int>(P.Counts.size()); ++K) {
    const int H =
        RoundInt(static_cast<long double>(P.Counts[static_cast<std::size_t>(K)]) / MaxCount * Rec.MinTime * Rec.YScale);
    C.MoveTo(Xs[K], Base);
    C.LineTo(Xs[K], Base - H);
  }
  const int PeakX = Xs[P.PeakBin];
  const int PeakH = RoundInt(static_cast<long double>(P.Counts[static_cast<std::size_t>(P.PeakBin)]) / MaxCount *
                             Rec.MinTime * Rec.YScale);
  C.TextOut(PeakX - C.TextWidth(P.Label) / 2, Base - PeakH - C.TextHeight(P.Label) - 3, P.Label);
  EXPECT_TRUE(Drawn == Graph.ChartBitmap->Image());
  // The tallest bar is as high as the shortest-pass line stands.
  EXPECT_EQ(Base - RoundInt(static_cast<long double>(Rec.MinTime) * Rec.YScale), TimeToY(Rec, Rec.MinTime));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Histogram,
    testing::Values(THistogramCase{"TallestFirst", {10, 20, 10, 10}, {3, 1}, 0, "10.00\u00B5s"},
                    // Two bins with the top count: the label goes to the bin that reached it first.
                    THistogramCase{"TieWonByTheLast", {10, 20, 20, 10}, {2, 2}, 1, "20.00\u00B5s"},
                    THistogramCase{"TieWonByTheFirst", {20, 10, 10, 20}, {2, 2}, 0, "10.00\u00B5s"},
                    // No spread: one bin, standing at the left end.
                    THistogramCase{"OneBin", {15, 15, 15}, {3}, 0, "15.00\u00B5s"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(Plots, HistogramBufferLength) {
  TbufType Rec = MakeRecord({5, 15});
  Rec.YScale = 4;
  Rec.DataHeight = 400;
  Rec.DataWidth = 200;
  PlotHistogram(Host, Rec);
  EXPECT_EQ(Host.Status.at(0), "histogram buffer length = 4001");
}

TEST_F(Plots, HistogramBinsStayInsideTheirArrayWhateverTheScales) {
  TbufType Rec = MakeRecord({5, 15, 10});
  Rec.YScale = 1e9;  // far more bins than the data height holds
  Rec.DataHeight = 10;
  Rec.DataWidth = 100;
  PlotHistogram(Host, Rec);
  EXPECT_EQ(Host.Status.at(0), "histogram buffer length = 1001");
  Rec.YScale = -3;
  Host.Status.clear();
  PlotHistogram(Host, Rec);
  EXPECT_EQ(Host.Status.at(0), "histogram buffer length = 1");
}

// Esc reaches the key handler only inside a stage report; which plot obeys it.
TEST_F(Plots, EscStopsSortedBarsAfterTheirFirstBar) {
  TbufType Rec = MakeRecord(SkewedDurations(2000));
  Prepare(Rec);
  Host.OnStage = [](const std::string&) {
    FormKeyPress(27);
    EXPECT_TRUE(Graph.GraphAbort);
  };
  PlotSortedBars(Host, Rec);
  EXPECT_EQ(Host.Status, (std::vector<std::string>{"Sorted Bar Graphing...", "Graphing aborted by user."}));
  EXPECT_FALSE(Graph.GraphBusy);
  EXPECT_FALSE(Graph.GraphAbort);
  EXPECT_EQ(Host.Progress, std::vector<double>{0.0});
  // Only the first bar (the longest pass) is drawn.
  EXPECT_GT(CountIn(QRect(PassToX(Rec, 0), 0, 1, 200), SortedBarColor), 0);
  EXPECT_EQ(CountIn(QRect(PassToX(Rec, 0) + 1, 0, 299 - PassToX(Rec, 0), 200), SortedBarColor), 0);
}

TEST_F(Plots, EscStopsTheHistogramAfterItsFirstBarButNotTheScatter) {
  TbufType Rec = MakeRecord(SkewedDurations(2000));
  Prepare(Rec);
  Host.OnStage = [](const std::string&) { FormKeyPress(27); };
  PlotScatter(Host, Rec);
  EXPECT_TRUE(Graph.GraphAbort);  // ignored by the scatter, which drew every point
  EXPECT_FALSE(Graph.GraphBusy);
  EXPECT_EQ(Host.Progress.size(), 2000u / static_cast<std::size_t>(ProgressStep(2000, 976)));
  Host.OnStage = nullptr;
  Host.Progress.clear();
  PlotHistogram(Host, Rec);
  EXPECT_EQ(Host.Status.back(), "Graphing aborted by user.");
  EXPECT_EQ(Host.Progress, std::vector<double>{0.0});
  EXPECT_FALSE(Graph.GraphAbort);
  FormKeyPress(27);  // nothing runs: Esc does nothing
  EXPECT_FALSE(Graph.GraphAbort);
}
