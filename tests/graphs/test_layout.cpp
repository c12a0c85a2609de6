// Guards the chart's scales: the value unit's cases, half-to-even rounding of pixel positions, and
// panes too small for the margins or records without spread, which must never give unusable scales.
#include <gtest/gtest.h>

#include <cmath>

#include "FakeGraphHost.h"

// A named namespace: its fixture is the base of test classes that have external linkage.
namespace layout_test {

class Layout : public testing::Test {
 protected:
  void SetUp() override {
    Graph = {};
    Graph.ChartBitmap = std::make_unique<TScanBitmap>();
  }
  void TearDown() override { Graph.ChartBitmap.reset(); }
  TFakeGraphHost Host;
};

}  // namespace layout_test

using namespace layout_test;

TEST_F(Layout, DesignPaneWithFortyPixelLabels) {
  TbufType Rec = MakeRecord(std::vector<double>(9000, 20.0));
  Rec.MaxTime = 300;
  Host.Pane = {968, 532};
  LayoutGraph(Host, Rec);
  EXPECT_EQ(Rec.MinText, "20.00");
  EXPECT_EQ(Rec.MaxText, "300.00");
  EXPECT_GT(Rec.MaxTextWidth, Rec.MinTextWidth);
  EXPECT_EQ(Rec.LabelWidth, Rec.MaxTextWidth);
  EXPECT_EQ(Graph.ChartBitmap->Canvas.FontName, "Tahoma");
  EXPECT_TRUE(Graph.ChartBitmap->Canvas.BrushClear);
  EXPECT_EQ(Graph.ChartBitmap->Canvas.FontColor, 0xFFFFFFu);
  EXPECT_EQ(Graph.ChartBitmap->Canvas.PenWidth, 2);
  // The same pane with labels 40 pixels wide.
  Host.Pane = {968 - 40 + Rec.LabelWidth, 532};
  LayoutGraph(Host, Rec);
  EXPECT_EQ(Rec.DataWidth, 878);
  EXPECT_EQ(Rec.DataHeight, 432);
  EXPECT_EQ(Rec.FrameLeft, 50);
  EXPECT_EQ(Rec.FrameTop, 25);
  EXPECT_EQ(Rec.FrameLeft + Rec.FrameWidth, 928);
  EXPECT_EQ(Rec.FrameTop + Rec.FrameHeight, 507);
  EXPECT_DOUBLE_EQ(Rec.XScale, 878.0 / 9000);
  EXPECT_EQ(PassToX(Rec, 0), 50);
  EXPECT_EQ(PassToX(Rec, 8999), 928);
  EXPECT_EQ(TimeToY(Rec, 0), 482);
  EXPECT_EQ(TimeToY(Rec, 375), 50);  // top of the value range: Ceil(300 / 125) x 125
}

struct TUnitCase {
  const char* Name;
  double MinTime, MaxTime, Top;
};

class ValueUnit : public Layout, public testing::WithParamInterface<TUnitCase> {};

TEST_P(ValueUnit, TopOfTheDataRegion) {
  const TUnitCase C = GetParam();
  TbufType Rec = MakeRecord({C.MinTime, C.MaxTime});
  Host.Pane = {400, 300};
  LayoutGraph(Host, Rec);
  ASSERT_TRUE(std::isfinite(Rec.YScale));
  ASSERT_GT(Rec.YScale, 0);
  EXPECT_NEAR(Rec.DataHeight / Rec.YScale, C.Top, 1e-9);
  EXPECT_EQ(TimeToY(Rec, C.Top), 50);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueUnit,
    testing::Values(TUnitCase{"LongestAbove125", 10, 300, 375},  // D = 125
                                                                 // 125 is not above 125 us: D = 10, Ceil(12.5) = 13
                    TUnitCase{"LongestAt125", 25, 125, 130}, TUnitCase{"WholeTenthOfTheSpread", 30, 80, 80},  // D = 5
                    TUnitCase{"TopRoundedUp", 29, 80, 81.6},          // D = 5.1, Ceil(15.69) = 16
                    TUnitCase{"NoSpreadAbove125", 1300, 1300, 1375},  // D = 125
                    TUnitCase{"NoSpread", 20, 20, 20},                // D = 1 us
                    TUnitCase{"NoSpreadBetweenWholeMicroseconds", 20.5, 20.5, 21},
                    TUnitCase{"NoMeasurableTime", 0, 0, 1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(Layout, RoundingIsHalfToEven) {
  TbufType Rec;
  Rec.XScale = 0.5;
  Rec.YScale = 0.5;
  Rec.DataHeight = 100;
  EXPECT_EQ(PassToX(Rec, 5), 52);  // 2.5 -> 2
  EXPECT_EQ(PassToX(Rec, 7), 54);  // 3.5 -> 4
  EXPECT_EQ(TimeToY(Rec, 5), 148);
  EXPECT_EQ(TimeToY(Rec, 7), 146);
}

// Products of two and of three factors round half to even on the extended product: where the
// double product lands on a half that the exact one is not on, the extended one decides.
TEST(RoundProduct, RoundsTheExtendedProductHalfToEven) {
  struct TCase {
    double A, B, C;
    int Expected;
  };
  const TCase Cases[] = {{0.5, 5, 1, 2},
                         {1.5, 1, 1, 2},
                         {-0.5, 5, 1, -2},
                         {0.5, 7, 1, 4},
                         {0.1, 5, 1, 1},    // 0.1 x 5 is 0.5 in double, a little more in extended
                         {0.1, 2.5, 2, 1},  // the same reached through three factors
                         {0.3, 5, 1, 1},    // 1.5 in double, a little less in extended
                         {-0.1, 5, 1, -1},
                         {123.4, 10, 1, 1234},
                         {2.5, 4, 0.25, 2},
                         {1e10, 1, 1, 1073741824},
                         {-1e10, 1, 1, -1073741824},
                         {std::nan(""), 1, 1, 0}};
  for (const TCase& C : Cases) {
    EXPECT_EQ(RoundProduct(C.A, C.B, C.C), C.Expected) << C.A << " x " << C.B << " x " << C.C;
    if (C.C == 1) {
      EXPECT_EQ(RoundProduct(C.A, C.B), C.Expected) << C.A << " x " << C.B;
    }
  }
}

TEST_F(Layout, PaneSmallerThanTheMarginsGivesAnEmptyDataRegion) {
  TbufType Rec = MakeRecord({10, 20, 30});
  for (QSize Pane : {QSize(0, 0), QSize(30, 30), QSize(60, 99), QSize(500, 40)}) {
    Host.Pane = Pane;
    LayoutGraph(Host, Rec);
    EXPECT_GE(Rec.DataWidth, 0);
    EXPECT_GE(Rec.DataHeight, 0);
    EXPECT_GE(Rec.XScale, 0);
    EXPECT_GE(Rec.YScale, 0);
    EXPECT_TRUE(std::isfinite(Rec.YScale));
  }
}

TEST_F(Layout, WorksBeforeTheBitmapExists) {
  Graph.ChartBitmap.reset();
  TbufType Rec = MakeRecord({10, 20});
  LayoutGraph(Host, Rec);
  EXPECT_GT(Rec.LabelWidth, 0);
}
