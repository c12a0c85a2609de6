// Guards the chart's decorations pixel by pixel: the line rule, the missing left side of the frame,
// marker and label placement, label colours, the axis step and gridline count, the optional STD lines.
#include <gtest/gtest.h>

#include <QFile>
#include <QRect>

#include "FakeGraphHost.h"
#include "engine/FloatText.h"

// A named namespace: its fixture is the base of test classes that have external linkage.
namespace decorations_test {

class Decorations : public testing::Test {
 protected:
  void SetUp() override {
    Graph = {};
    Graph.ChartBitmap = std::make_unique<TScanBitmap>();
    Host.Pane = Host.Window = {300, 200};
    Graph.ChartBitmap->SetSize(300, 200);
    Rec = MakeRecord({40, 20, 30, 60, 35, 25, 50, 45, 30, 30});
    LayoutGraph(Host, Rec);
    PaintBackground(Host, Rec);
  }
  void TearDown() override { Graph.ChartBitmap.reset(); }

  int32_t At(int X, int Y) { return Rgb(*Graph.ChartBitmap, X, Y); }
  // Pixels of one colour inside a rectangle (right and bottom exclusive), and their bounds.
  int CountIn(QRect R, TColor Color, QRect* Bounds = nullptr) {
    int N = 0;
    QRect B;
    for (int Y = R.top(); Y <= R.bottom(); ++Y)
      for (int X = R.left(); X <= R.right(); ++X)
        if (Graph.ChartBitmap->PixelPtr(X, Y) && At(X, Y) == Px(Color)) {
          ++N;
          B |= QRect(X, Y, 1, 1);
        }
    if (Bounds) *Bounds = B;
    return N;
  }
  int Right() const { return Rec.FrameLeft + Rec.FrameWidth; }
  int Bottom() const { return Rec.FrameTop + Rec.FrameHeight; }

  TFakeGraphHost Host;
  TbufType Rec;
};

}  // namespace decorations_test

using namespace decorations_test;

TEST_F(Decorations, BackgroundAndBlackPlotArea) {
  EXPECT_EQ(At(0, 0), Px(ChartBackground));
  EXPECT_EQ(At(299, 199), Px(ChartBackground));
  EXPECT_EQ(At(49, 100), Px(ChartBackground));
  EXPECT_EQ(At(50, 25), 0);
  EXPECT_EQ(At(Right() - 1, Bottom() - 1), 0);
  EXPECT_EQ(At(Right(), 100), Px(ChartBackground));  // right and bottom edges exclusive
  EXPECT_EQ(At(100, Bottom()), Px(ChartBackground));
  // Before a record's first layout its frame is empty: background only.
  TbufType Fresh;
  PaintBackground(Host, Fresh);
  EXPECT_EQ(CountIn(QRect(0, 0, 300, 200), 0x000000), 0);
}

TEST_F(Decorations, FrameHasThreeSidesThreePixelsWide) {
  DrawFrame(Rec);
  const int L = Rec.FrameLeft, T = Rec.FrameTop, R = Right(), B = Bottom();
  for (int Dy : {-1, 0, 1}) {
    EXPECT_EQ(CountIn(QRect(L - 1, T + Dy, R - L + 3, 1), FrameColor), R - L + 3) << Dy;  // top
    EXPECT_EQ(CountIn(QRect(L - 1, B + Dy, R - L + 3, 1), FrameColor), R - L + 3) << Dy;  // bottom
    EXPECT_EQ(CountIn(QRect(R + Dy, T - 1, 1, B - T + 3), FrameColor), B - T + 3) << Dy;  // right
  }
  EXPECT_EQ(CountIn(QRect(L - 2, T - 2, R - L + 5, 1), FrameColor), 0);
  EXPECT_EQ(CountIn(QRect(R + 2, T - 2, 1, B - T + 5), FrameColor), 0);
  // No left side.
  EXPECT_EQ(CountIn(QRect(L - 2, T + 2, 5, B - T - 3), FrameColor), 0);
}

TEST_F(Decorations, ThinLinesLeaveOutTheirEndPoint) {
  TChartCanvas& C = Graph.ChartBitmap->Canvas;
  C.PenColor = 0x00FFFF;
  C.PenWidth = 1;
  C.MoveTo(10, 10);
  C.LineTo(10, 6);  // up: rows 7..10
  EXPECT_EQ(CountIn(QRect(10, 0, 1, 20), 0x00FFFF), 4);
  EXPECT_EQ(At(10, 6), Px(ChartBackground));
  EXPECT_EQ(At(10, 10), Px(0x00FFFF));
  C.MoveTo(20, 10);
  C.LineTo(20, 10);  // zero length: nothing
  EXPECT_EQ(At(20, 10), Px(ChartBackground));
  C.MoveTo(30, 10);
  C.LineTo(25, 10);  // leftward: columns 26..30
  EXPECT_EQ(CountIn(QRect(20, 10, 20, 1), 0x00FFFF), 5);
  EXPECT_EQ(At(25, 10), Px(ChartBackground));
}

TEST_F(Decorations, ReferenceLineColoursAndLabelColours) {
  struct TCase {
    void (*Draw)(TbufType&);
    TColor Line, Label;
    double Time;
  };
  const TCase Cases[] = {{DrawMinLine, MinLineColor, 0x80C480, Rec.MinTime},
                         {DrawMaxLine, MaxLineColor, 0x8080C0, Rec.MaxTime},
                         {DrawAvgLine, AvgLineColor, 0xC08080, Rec.AvgTime}};
  for (const TCase& C : Cases) {
    PaintBackground(Host, Rec);
    C.Draw(Rec);
    const int Y = TimeToY(Rec, C.Time);
    // Two pixels wide: the line's row and the one above it, across the frame.
    const int Cols = Right() - Rec.FrameLeft + 1;
    EXPECT_EQ(CountIn(QRect(Rec.FrameLeft - 1, Y - 1, Cols + 1, 2), C.Line), 2 * (Cols + 1)) << C.Time;
    EXPECT_EQ(CountIn(QRect(Right() - 15, Y + 1, 10, 1), C.Line), 0);
    EXPECT_EQ(BlendColor(C.Line, 0xFFFFFF, 0.5f), C.Label);
    EXPECT_GT(CountIn(QRect(0, 0, 300, 200), C.Label), 5) << "label pixels of " << C.Time;
  }
  EXPECT_EQ(BlendColor(StdLineColor, 0xFFFFFF, 0.5f), 0xA0A8A8u);
  EXPECT_EQ(BlendColor(AxisColor, 0xFFFFFF, 0.5f), 0xAA9090u);
}

TEST_F(Decorations, MarkersAndLabelOffsets) {
  const TChartCanvas& C = Graph.ChartBitmap->Canvas;
  DrawMinLine(Rec);
  const int MinX = PassToX(Rec, Rec.MinIndex), MinY = TimeToY(Rec, Rec.MinTime);
  EXPECT_EQ(Rec.MinIndex, 1);
  // Circle of radius 5 around the point; nothing of it inside radius 3 or beyond radius 6.
  EXPECT_EQ(At(MinX, MinY - 5), Px(MinLineColor));
  EXPECT_EQ(At(MinX - 5, MinY - 1), Px(MinLineColor));
  EXPECT_EQ(At(MinX + 5, MinY - 1), Px(MinLineColor));
  EXPECT_EQ(At(MinX, MinY - 3), 0);
  EXPECT_EQ(At(MinX, MinY - 7), 0);
  QRect Label;
  const std::string MinLabel = Rec.MinText + "\u00B5s min";
  ASSERT_GT(CountIn(QRect(0, MinY + 1, 300, 30), 0x80C480, &Label), 0);
  const int W = C.TextWidth(MinLabel), H = C.TextHeight(MinLabel);
  EXPECT_TRUE(QRect(MinX - W / 2, MinY + 3, W, H).contains(Label)) << Label.x() << "," << Label.y();
  EXPECT_GE(Label.width(), W - 4);

  DrawMaxLine(Rec);
  const int MaxX = PassToX(Rec, Rec.MaxIndex), MaxY = TimeToY(Rec, Rec.MaxTime);
  EXPECT_EQ(At(MaxX, MaxY + 5), Px(MaxLineColor));
  EXPECT_EQ(At(MaxX, MaxY + 3), 0);
  const std::string MaxLabel = Rec.MaxText + "\u00B5s max";
  ASSERT_GT(CountIn(QRect(0, 0, 300, MaxY - 1), 0x8080C0, &Label), 0);
  EXPECT_TRUE(QRect(MaxX - C.TextWidth(MaxLabel) / 2, MaxY - H - 3, C.TextWidth(MaxLabel), H).contains(Label));
  EXPECT_LE(Label.bottom(), MaxY - 4);
}

TEST_F(Decorations, UnmarkedLabelStandsLeftOfTheFrameOnTheBackground) {
  const TChartCanvas& C = Graph.ChartBitmap->Canvas;
  DrawAvgLine(Rec);
  const int Y = TimeToY(Rec, Rec.AvgTime);
  const int W = C.TextWidth(Rec.AvgText), H = C.TextHeight(Rec.AvgText);
  QRect Label;
  ASSERT_GT(CountIn(QRect(0, 0, Rec.FrameLeft, 200), 0xC08080, &Label), 0);
  const QRect Cell(Rec.FrameLeft - 5 - W, Y - H / 2, W, H);
  EXPECT_TRUE(Cell.contains(Label));
  EXPECT_EQ(CountIn(QRect(Rec.FrameLeft - 5, 0, 4, 200), 0xC08080), 0);
  // Every pixel of the cell is either the label or its opaque background.
  EXPECT_EQ(CountIn(Cell, ChartBackground) + CountIn(Cell, 0xC08080), W * H);
}

TEST_F(Decorations, StdLinesOnlyWhenChecked) {
  Host.ShowStd = false;
  DrawRefLines(Host, Rec);
  EXPECT_EQ(CountIn(QRect(0, 0, 300, 200), StdLineColor), 0);
  Host.ShowStd = true;
  DrawRefLines(Host, Rec);
  for (double V : {Rec.AvgTime - Rec.StdDev, Rec.AvgTime + Rec.StdDev})
    EXPECT_EQ(At(Rec.FrameLeft + 40, TimeToY(Rec, V)), Px(StdLineColor)) << V;
}

struct TAxisCase {
  const char* Name;
  double MaxTime, Step;
  int Lines;
};

class AxisStepCase : public testing::TestWithParam<TAxisCase> {};

TEST_P(AxisStepCase, StepAndGridlines) {
  const TAxisCase C = GetParam();
  EXPECT_NEAR(static_cast<double>(AxisStep(C.MaxTime)), C.Step, 1e-12);
  EXPECT_EQ(GridlineCount(C.MaxTime), C.Lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, AxisStepCase,
                         testing::Values(TAxisCase{"AtLeast125", 300, 125, 2}, TAxisCase{"TenthBelow125", 40, 4, 10},
                                         TAxisCase{"TenthAbove125", 2000, 200, 10},
                                         TAxisCase{"Exactly125", 125, 125, 1}, TAxisCase{"TenSteps", 1250, 125, 10},
                                         TAxisCase{"LinesRounded", 320, 125, 3}, TAxisCase{"BelowOne", 0.3, 0.03, 10},
                                         TAxisCase{"Zero", 0, 0, 0}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(Decorations, AxisLinesAndLabels) {
  Rec = MakeRecord({100, 300});
  LayoutGraph(Host, Rec);
  PaintBackground(Host, Rec);
  DrawYAxis(Rec);
  for (double V : {0.0, 125.0, 250.0}) EXPECT_EQ(At(Rec.FrameLeft + 30, TimeToY(Rec, V)), Px(AxisColor)) << V;
  EXPECT_EQ(CountIn(QRect(Rec.FrameLeft + 30, 0, 1, 200), AxisColor), 6);  // three lines, two rows each
  // The zero label carries the unit; the labels stand left of the frame.
  const TChartCanvas& C = Graph.ChartBitmap->Canvas;
  const std::string Zero = FloatText(0.0) + "\u00B5s";
  QRect Label;
  const int Y0 = TimeToY(Rec, 0);
  ASSERT_GT(CountIn(QRect(0, Y0 - 10, Rec.FrameLeft, 20), 0xAA9090, &Label), 0);
  EXPECT_TRUE(
      QRect(Rec.FrameLeft - 5 - C.TextWidth(Zero), Y0 - C.TextHeight(Zero) / 2, C.TextWidth(Zero), C.TextHeight(Zero))
          .contains(Label));
}

TEST_F(Decorations, NoAxisStepDrawsOnlyTheZeroLine) {
  Rec = MakeRecord({0, 0});
  LayoutGraph(Host, Rec);
  PaintBackground(Host, Rec);
  DrawYAxis(Rec);
  EXPECT_EQ(CountIn(QRect(Rec.FrameLeft + 30, 0, 1, 200), AxisColor), 2);
}

// Draws the expected texts with the canvas on a second bitmap and compares the two pixel for pixel.
TEST_F(Decorations, TitleAndSummaryTexts) {
  Rec = MakeRecord(std::vector<double>(1000, 12.5), "DIO_ReadAll()");
  Host.Pane = Host.Window = {700, 200};
  Graph.ChartBitmap->SetSize(700, 200);
  LayoutGraph(Host, Rec);
  PaintBackground(Host, Rec);
  DrawTitle(Rec, TitleColor);
  DrawSummary(Rec, TitleColor);
  const QImage Drawn = Graph.ChartBitmap->Image().copy();

  PaintBackground(Host, Rec);
  TChartCanvas& C = Graph.ChartBitmap->Canvas;
  C.BrushClear = true;
  C.FontColor = TitleColor;
  C.TextOut(50, 0, "DIO_ReadAll()  -  1000 passes");
  const std::string First = "Shortest call took 12.50\u00B5s, Longest took 12.50\u00B5s, Average was 12.50";
  const std::string Second = "Standard Deviation: 0.00\u00B5s";
  C.TextOut(Right() - C.TextWidth(First), 0, First);
  C.TextOut(Right() - C.TextWidth(Second), C.TextHeight(Second), Second);
  C.FontColor = 0xB3A60D;
  C.TextOut(50, C.TextHeight("Priority Process: Normal"), "Priority Process: Normal");
  EXPECT_TRUE(Drawn == Graph.ChartBitmap->Image());

  // A high priority the system refused ran at normal priority: the line says so.
  Rec.HighPriority = true;
  Rec.PriorityObtained = false;
  PaintBackground(Host, Rec);
  DrawTitle(Rec, TitleColor);
  DrawSummary(Rec, TitleColor);
  EXPECT_TRUE(Drawn == Graph.ChartBitmap->Image());

  Rec.PriorityObtained = true;  // and a granted one gives the other line
  PaintBackground(Host, Rec);
  DrawTitle(Rec, TitleColor);
  DrawSummary(Rec, TitleColor);
  EXPECT_FALSE(Drawn == Graph.ChartBitmap->Image());
}

// The design's drawing layer measures a line of text with the font's Windows ascent and descent:
// 13 pixels for Tahoma at 8 points on a 96 dpi screen (11 pixels), the baseline 11 below the top.
TEST(ChartFont, TahomaCellIsThirteenPixelsWithItsBaselineAtEleven) {
  if (!QFile::exists("/usr/share/wine/fonts/tahoma.ttf")) GTEST_SKIP() << "fonts-wine is not installed";
  TScanBitmap Bitmap;
  Bitmap.SetSize(60, 20);
  TChartCanvas& C = Bitmap.Canvas;
  ASSERT_EQ(C.FontName, "Tahoma");
  ASSERT_EQ(C.FontPixelSize, 11);
  EXPECT_EQ(C.TextHeight("Priority Process: Normal"), 13);

  // A solid brush paints the whole cell and nothing below it.
  C.BrushClear = false;
  C.BrushColor = 0xFFFFFF;
  C.FontColor = 0x000000;
  C.TextOut(0, 0, "H");
  const int Width = C.TextWidth("H");
  EXPECT_EQ(Rgb(Bitmap, 0, 12), 0xFFFFFF);
  EXPECT_EQ(Rgb(Bitmap, 0, 13), 0x000000);
  // The capital stands on the baseline: its lowest ink is the row above it.
  int Lowest = -1;
  for (int Y = 0; Y < 13; ++Y)
    for (int X = 0; X < Width; ++X)
      if (Rgb(Bitmap, X, Y) == 0) Lowest = Y;
  EXPECT_EQ(Lowest, 10);
}

TEST(ChartFont, TahomaFromTheWineFontsWhenInstalled) {
  const QString Family = ChartFontFamily("Tahoma");
  EXPECT_FALSE(Family.isEmpty());
  if (QFile::exists("/usr/share/wine/fonts/tahoma.ttf")) {
    EXPECT_EQ(Family, "Tahoma");
  }
}
