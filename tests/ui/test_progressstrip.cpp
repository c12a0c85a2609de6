// Guards the progress strip's cost between passes: a step that repaints the whole strip, or paints on
// the window more than once a display frame, makes the display server work between passes; a step
// whose columns never reach the window leaves the strip behind what the run has done.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QTest>

#include "ShownWindowFixture.h"
#include "tests/common/RunUntil.h"
#include "ui/MainUnit.h"
#include "ui/RunDetailsLink.h"

namespace {

// Records the rectangle of every paint the strip gets.
class TPaintLog : public QObject {
 public:
  QList<QRect> Rects;
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) Rects << static_cast<QPaintEvent*>(Event)->rect();
    return false;
  }
};

class StripTest : public velmora_test::ShownWindowTest {
 protected:
  void SetUp() override {
    ShownWindowTest::SetUp();
    if (HasFatalFailure()) return;
    velmora_test::ReachIdle(3);
  }
  QColor Pixel(int X) const { return Form->pbProgressBar->grab().toImage().pixelColor(X, 1); }
};

TEST_F(StripTest, AStepPaintsOnlyItsNewColumnsAndAtMostOnceAFrameAtOnce) {
  TProgressStrip* Strip = Form->pbProgressBar;
  const int W = Strip->width();
  ASSERT_EQ(W, 976);
  const QColor Before = Pixel(600);
  TPaintLog Log;
  Strip->installEventFilter(&Log);
  Form->ShowStage("Acquiring...", 0x00FF00, 0.1f);
  velmora_test::ReachIdle();
  Log.Rects.clear();
  Strip->Fill(0.25);  // the first step of a stage is shown at once, from the strip's left end
  ASSERT_EQ(Log.Rects.size(), 1);
  EXPECT_EQ(Log.Rects[0], QRect(0, 0, 244, 3));
  Strip->Fill(0.5);  // within the same frame: into the strip's image only, shown by the event loop
  Strip->Fill(0.5);  // no new column: nothing at all
  Strip->Fill(0.25);
  EXPECT_EQ(Log.Rects.size(), 1);
  velmora_test::ReachIdle();
  ASSERT_EQ(Log.Rects.size(), 2);
  EXPECT_EQ(Log.Rects[1], QRect(244, 0, 244, 3));
  EXPECT_EQ(Pixel(0), QColor(0x00, 0x1A, 0x00));
  EXPECT_EQ(Pixel(487), QColor(0x00, 0x1A, 0x00));
  EXPECT_EQ(Pixel(488), Before);
  // A new stage colour paints over the strip from its left end again.
  Form->ShowStage("Calculating...", 0x00FF00, 0.2f);
  Log.Rects.clear();
  Strip->Fill(0.1);
  ASSERT_EQ(Log.Rects.size(), 1);
  EXPECT_EQ(Log.Rects[0], QRect(0, 0, 98, 3));
  EXPECT_EQ(Pixel(97), QColor(0x00, 0x33, 0x00));
  EXPECT_EQ(Pixel(98), QColor(0x00, 0x1A, 0x00));
  Strip->removeEventFilter(&Log);
}

// Run Details says how the strip fared during the passes: one step per column it advanced, and
// far fewer paints on the window.
TEST_F(StripTest, RunDetailsSaysWhatTheStripCostDuringThePasses) {
  Form->cbBenchmarkList->setCurrentIndex(Form->cbBenchmarkList->findText("NOP"));
  Form->CtEdit->setText("9180");
  Form->BenchButton->click();
  const int Index = Form->cbBenchmarkList->currentIndex();
  const TPassNotes& Notes = Form->PassNotes[Index];
  ASSERT_TRUE(Notes.StripCounted);
  // Every ninth pass reports; one in about twenty-three moves no column.
  EXPECT_GE(Notes.StripFills, 900);
  EXPECT_LE(Notes.StripFills, 976);
  EXPECT_LT(Notes.StripPaints, Notes.StripFills);
  EXPECT_GT(Notes.StripNanoseconds, 0);
  velmora_test::RunUntil("the chart", [this] { return Form->StatusMemo->toPlainText().endsWith("Done"); });
  TRunDetails* Details = Form->DetailsLink->Open();
  const QString Conditions = Details->findChild<QLabel*>("RunConditions")->text();
  EXPECT_TRUE(
      Conditions.contains(QString("Progress strip during the passes: %1 steps painted, %2 paints on the window, ")
                              .arg(Notes.StripFills)
                              .arg(Notes.StripPaints)))
      << Conditions.toStdString();
  Details->close();
}

}  // namespace
