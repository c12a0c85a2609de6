// Guards each tab's page against showing another benchmark's chart (after the focus enters it, during
// a run of all benchmarks) or a black page, and a run of no passes that left the panes on "Sorting".
#include <QApplication>
#include <QTest>

#include "ChartWait.h"
#include "DetailsFixture.h"
#include "graphs/Graphs.h"

namespace {

using velmora_test::Nop;
using velmora_test::RunDetailsTest;

class WindowPagesTest : public RunDetailsTest {
 protected:
  // The colour the pane paints at its centre, as the screen would show it.
  QRgb PaneCentre() const {
    const QImage Shown = Form->drawPane->grab().toImage();
    return Shown.pixel(Shown.width() / 2, Shown.height() / 2) & 0xFFFFFF;
  }
  QRgb Face() const { return Form->palette().color(QPalette::Button).rgb() & 0xFFFFFF; }
  QString LastStatus() const {
    const QStringList L = Form->StatusMemo->toPlainText().split('\n');
    return L.isEmpty() ? QString() : L.last();
  }
};

TEST_F(WindowPagesTest, AnEmptyPageStaysPlainWhenTheFocusEntersIt) {
  Run("DIO_WriteAll()", "300");
  WaitForTheChart();
  const QRgb Chart = PaneCentre();
  ASSERT_NE(Chart, Face());
  QTabBar* Tabs = Form->TabControl1->Tabs();
  Tabs->setFocus();
  QTest::keyClick(Tabs, Qt::Key_Right);
  ASSERT_EQ(Tabs->currentIndex(), 1);
  WaitForTheChart();
  EXPECT_EQ(PaneCentre(), Face());
  // The focus enters the page's button: the page repaints, and must stay plain.
  QTest::keyClick(Tabs, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), Form->ButtonRunThisOne);
  Form->drawPane->update();
  WaitForTheChart();
  EXPECT_EQ(PaneCentre(), Face());
  QTest::keyClick(Form->ButtonRunThisOne, Qt::Key_Tab, Qt::ShiftModifier);
  Form->drawPane->update();
  WaitForTheChart();
  EXPECT_EQ(PaneCentre(), Face());
  // Back on the benchmark that ran: its own chart.
  QTest::keyClick(Tabs, Qt::Key_Left);
  WaitForTheChart();
  EXPECT_EQ(PaneCentre(), Chart);
}

TEST_F(WindowPagesTest, DuringRunAllEachPageShowsNoOtherBenchmarksChart) {
  Run("NOP", "2000");
  WaitForTheChart();
  const QImage NopChart = Form->drawPane->grab().toImage();
  // At every stage of the sweep, the page on show holds its own run's chart or nothing yet.
  int Checked = 0, Wrong = 0;
  QObject::connect(Form->StatusMemo, &QPlainTextEdit::textChanged, Form.get(), [&] {
    if (!Engine.RunActive || Form->SelectedTabIndex() == Nop) return;
    ++Checked;
    if (Form->drawPane->grab().toImage() == NopChart) ++Wrong;
  });
  Form->CtEdit->setText("200");
  Form->BenchAllButtonClick();
  WaitForTheChart();
  EXPECT_GT(Checked, 0);
  EXPECT_EQ(Wrong, 0) << "a page showed NOP's chart during the sweep";
}

TEST_F(WindowPagesTest, ARunOfNoPassesEndsAsEveryRunEnds) {
  Run("NOP", "0");
  WaitForTheChart();
  EXPECT_EQ(LastStatus(), "Done");
  const QImage Strip = Form->pbProgressBar->grab().toImage();
  EXPECT_EQ(Strip.pixel(Strip.width() - 1, 1) & 0xFFFFFF, Face());
  EXPECT_TRUE(Form->ResultMemo->toPlainText().endsWith("Ended"));
  EXPECT_EQ(PaneCentre(), Face());
}

}  // namespace
