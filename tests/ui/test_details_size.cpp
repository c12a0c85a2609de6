// Guards the details window's size on the screens users have: a window that opens larger than the
// screen with its buttons out of reach (a 1400x900 screen at twice the scale), and a minimum size
// that clips a column. Each screen is a child run started with that screen, as a user starts it.
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>

#include "DetailsFixture.h"
#include "OffscreenScreen.h"
#include "tests/common/RunUntil.h"

namespace {

using velmora_test::RunDetailsTest;

struct TScreenCase {
  const char* Name;
  int Width, Height;  // the screen in device pixels
  const char* Scale;  // QT_SCALE_FACTOR
};

void PrintTo(const TScreenCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DetailsSizeTest : public RunDetailsTest, public ::testing::WithParamInterface<TScreenCase> {
 protected:
  // Every control lies wholly in the page's view once the page is scrolled to it, and every column
  // of the table across its whole width.
  void ExpectAllReachable(const std::string& When) {
    auto* Scroll = Details()->findChild<QScrollArea*>("DetailsScroll");
    ASSERT_NE(Scroll, nullptr);
    QWidget* View = Scroll->viewport();
    const auto Shown = [View](const QWidget* W, const QRect& Part) {
      return View->rect().contains(QRect(W->mapTo(View, Part.topLeft()), Part.size()));
    };
    for (const char* Name : {"BaselineButton", "LoadBaselineButton", "ExportButton", "CopyButton", "RunConditions"}) {
      auto* W = Details()->findChild<QWidget*>(Name);
      ASSERT_NE(W, nullptr) << Name;
      if (W->height() <= View->height()) {
        Scroll->ensureWidgetVisible(W, 0, 0);
        EXPECT_TRUE(Shown(W, W->rect())) << When << ": " << Name << " out of reach";
        continue;
      }
      // A box taller than the view (its lines grow with the text's scale) is read by scrolling
      // through it: each band of it as tall as the view comes into view in turn.
      for (int Top = 0; Top < W->height(); Top += View->height()) {
        const QRect Band(0, Top, W->width(), std::min(View->height(), W->height() - Top));
        const QPoint Middle = W->mapTo(Scroll->widget(), Band.center());
        Scroll->ensureVisible(Middle.x(), Middle.y(), (Band.width() + 1) / 2, (Band.height() + 1) / 2);
        EXPECT_TRUE(Shown(W, Band)) << When << ": " << Name << " out of reach from line " << Top;
      }
    }
    QHeaderView* Header = Table()->horizontalHeader();
    for (int C = 0; C < Table()->columnCount(); ++C) {
      const QRect Section(Header->sectionViewportPosition(C), 0, Header->sectionSize(C), Header->height());
      const QPoint Middle = Header->mapTo(Scroll->widget(), Section.center());
      Scroll->ensureVisible(Middle.x(), Middle.y(), (Section.width() + 1) / 2, (Section.height() + 1) / 2);
      EXPECT_TRUE(Shown(Header, Section)) << When << ": column " << Columns()[C].toStdString() << " clipped";
    }
  }
};

TEST_P(DetailsSizeTest, TheWindowFitsTheScreenAndReachesEveryControl) {
  const TScreenCase& Case = GetParam();
  if (!velmora_test::InChildRun()) {
    const velmora_test::TChildRun Child = velmora_test::RunThisTestOnScreen(Dir, Case.Width, Case.Height, Case.Scale);
    if (Child.Skipped()) GTEST_SKIP() << Child.Output;
    EXPECT_TRUE(Child.Passed()) << Child.Output;
    return;
  }
  const QRect Avail = Form->screen()->availableGeometry();
  ASSERT_EQ(Avail.width(), static_cast<int>(Case.Width / std::atof(Case.Scale)));
  // The widest table there is: failed passes and a baseline.
  Run("NOP", "1000");
  Engine.BenchRecords[velmora_test::Nop].Results[3] = 5;
  // The longest line the conditions have: a refusal in the system's words.
  Form->PassNotes[velmora_test::Nop].Conditions.push_back(
      {"fifo_priority", 10, false,
       "Operation not permitted (needs CAP_SYS_NICE, root or an RLIMIT_RTPRIO of at least 10)", ""});
  Link->Open();
  Details()->findChild<QPushButton*>("BaselineButton")->click();
  // The widest caption there is: a baseline of a machine with a long name, read from a long file name.
  const std::string Host = "nightly-driver-build-and-benchmark-machine-number-seven.measurement-lab.example.com";
  const std::string File = "baseline-of-the-nightly-usb-driver-build-on-the-reference-machine.json";
  ASSERT_TRUE(Link->Baseline);
  Link->Baseline->Host = Host;
  Link->Baseline->Source = (Dir / File).string();
  Details()->Refresh();
  ASSERT_EQ(Table()->columnCount(), 5);
  // Whatever the header has room for, the whole caption is in its tooltip and in the copy.
  EXPECT_TRUE(Table()->horizontalHeaderItem(3)->toolTip().contains(QString::fromStdString(", on " + Host)));
  EXPECT_TRUE(Details()->TableText().contains(QString::fromStdString(", on " + Host + ", from " + File)))
      << Details()->TableText().toStdString();
  velmora_test::ReachIdle();  // the page takes its new size
  EXPECT_TRUE(Avail.contains(Details()->frameGeometry()))
      << "opens at " << Details()->frameGeometry().width() << "x" << Details()->frameGeometry().height() << "+"
      << Details()->x() << "+" << Details()->y() << " on " << Avail.width() << "x" << Avail.height();
  ExpectAllReachable("as opened");

  const QSize Least = Details()->minimumSize();
  EXPECT_TRUE(Least.width() <= Avail.width() && Least.height() <= Avail.height())
      << Least.width() << "x" << Least.height();
  Details()->resize(Least);
  velmora_test::ReachIdle();
  ASSERT_EQ(Details()->size(), Least);
  ExpectAllReachable("at the least size");
}

INSTANTIATE_TEST_SUITE_P(Screens, DetailsSizeTest,
                         ::testing::Values(TScreenCase{"NormalScale", 1400, 900, "1"},
                                           TScreenCase{"SmallScreen", 1024, 600, "1"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The controls' text at its scaled size on a 1400x900 screen at twice the scale: a view 700 logical
// pixels wide that the Baseline column's caption and the conditions' lines outgrew.
INSTANTIATE_TEST_SUITE_P(ScreensAtTwiceTheScale, DetailsSizeTest,
                         ::testing::Values(TScreenCase{"TwiceTheScale", 1400, 900, "2"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
