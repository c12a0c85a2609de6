// Guards the details plot against drawing what was not measured: a curve carried on flat past the
// run's last measured percentile (or a single pass drawn as a line), no band for the run's 95 %
// intervals, and a baseline that hides the run's curve, or is hidden by it, where the two are equal.
#include "DetailsFixture.h"

namespace {

using velmora_test::RunDetailsTest;

class DetailsPlotTest : public RunDetailsTest {
 protected:
  QImage Plot() const {
    return Details()->findChild<QWidget*>("PercentilePlot")->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The rightmost pixel column where the run's curve shows.
  int RightmostOfTheRun() const {
    const QImage Image = Plot();
    for (int X = Image.width() - 1; X >= 0; --X)
      for (int Y = 0; Y < Image.height(); ++Y) {
        const QColor C = Image.pixelColor(X, Y);
        if (C.blue() - C.red() >= 100) return X;
      }
    return -1;
  }
};

// 1,000 passes reach p99.9, the axis's end; 2,000 passes reach 1 - 1/2000, a third into the decade
// after it, and the axis shows that decade whole.
TEST_F(DetailsPlotTest, ACurveEndsAtItsLastMeasuredPercentile) {
  struct TCase {
    const char* Passes;
    double Lowest, Highest;  // where its end lies, as a share of the plot's width
  };
  const TCase Cases[] = {{"1000", 0.92, 1.0}, {"2000", 0.6, 0.88}, {"1", 0.0, 0.15}};
  for (const TCase& C : Cases) {
    Run("NOP", C.Passes);
    Link->Open();
    const double Width = Plot().width();
    const int End = RightmostOfTheRun();
    ASSERT_GE(End, 0) << C.Passes;
    EXPECT_GE(End / Width, C.Lowest) << C.Passes << " passes end at " << End << " of " << Width;
    EXPECT_LE(End / Width, C.Highest) << C.Passes << " passes end at " << End << " of " << Width;
  }
}

// The band: the run's colour, faint, over the white of the plot.
TEST_F(DetailsPlotTest, TheRunsIntervalsAreABandUnderItsCurve) {
  Run("NOP", "1000");
  Link->Open();
  const QImage Image = Plot();
  int Band = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      const QColor C = Image.pixelColor(X, Y);
      Band += C.red() >= 190 && C.red() <= 225 && C.blue() - C.red() >= 25 && C.blue() - C.red() <= 45 ? 1 : 0;
    }
  // More than the legend's swatch: the tail of 1,000 passes leaves p99 and above open upwards.
  EXPECT_GT(Band, 1000);
}

TEST_F(DetailsPlotTest, ABaselineEqualToTheRunLeavesBothCurvesInSight) {
  Run("NOP", "1000");
  Link->Open();
  Details()->findChild<QPushButton*>("BaselineButton")->click();
  const int Width = Details()->findChild<QWidget*>("PercentilePlot")->width();
  EXPECT_GT(ColumnsShowing(TRunDetails::CurrentColor), Width / 2);
  EXPECT_GT(ColumnsShowing(TRunDetails::BaselineColor), Width / 2);
}

}  // namespace
