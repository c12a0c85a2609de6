// Guards the design's layout: every control found by its name, where the design puts it, and the
// pass count that follows the chart's width.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "ShownWindowFixture.h"
#include "engine/PassCount.h"
#include "ui/MainUnit.h"

namespace {

std::string Text(const QRect& R) {
  return std::to_string(R.x()) + "," + std::to_string(R.y()) + " " + std::to_string(R.width()) + "x" +
         std::to_string(R.height());
}

struct TPlace {
  const char* Name;
  const char* Relative;  // the widget whose coordinates the design gives
  QRect Rect;
};

class LayoutTest : public velmora_test::ShownWindowTest {
 protected:
  QRect Place(const char* Name, const char* Relative) const {
    auto* W = Form->findChild<QWidget*>(Name);
    auto* R = QString(Relative) == "Form1" ? static_cast<QWidget*>(Form.get()) : Form->findChild<QWidget*>(Relative);
    if (W == nullptr || R == nullptr) return {};
    return QRect(W->mapTo(Form.get(), QPoint(0, 0)) - R->mapTo(Form.get(), QPoint(0, 0)), W->size());
  }
};

// However small the user makes the window, every control of the left panel and "Run This
// Benchmark" stay in view; the design's size is above that minimum.
TEST_F(LayoutTest, TheWindowCannotBeMadeTooSmallToUse) {
  EXPECT_LE(Form->minimumWidth(), 1107);
  EXPECT_LE(Form->minimumHeight(), 600);
  Form->resize(700, 450);
  QApplication::processEvents();
  const QRect Window = Form->rect();
  for (QWidget* Control : Form->Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!Control->isVisible()) continue;
    const QRect Place(Control->mapTo(Form.get(), QPoint(0, 0)), Control->size());
    EXPECT_TRUE(Window.contains(Place)) << Control->objectName().toStdString() << " at " << Text(Place);
  }
  QPushButton* Button = Form->ButtonRunThisOne;
  const QRect Place(Button->mapTo(Form.get(), QPoint(0, 0)), Button->size());
  EXPECT_TRUE(Window.contains(Place)) << Text(Place);
  EXPECT_GE(Button->width(), Button->minimumSizeHint().width());
  EXPECT_GE(Place.top(),
            Form->TabControl1->Tabs()->mapTo(Form.get(), QPoint(0, 0)).y() + Form->TabControl1->Tabs()->height());
}

TEST_F(LayoutTest, ControlsStandWhereTheDesignPutsThem) {
  const TPlace Places[] = {
      {"Panel1", "Form1", {0, 0, 129, 600}},
      {"Panel2", "Form1", {129, 0, 978, 600}},
      {"RedetectButton", "Panel1", {9, 8, 113, 65}},
      {"ETHCheck", "Panel1", {13, 53, 105, 17}},
      {"USBDetectLabel", "Panel1", {8, 74, 113, 17}},
      {"ETHDetectLabel", "Panel1", {8, 90, 113, 17}},
      {"PCIDetectLabel", "Panel1", {8, 106, 113, 17}},
      {"Label2", "Panel1", {8, 130, 111, 13}},
      {"cbTrackWidth", "Panel1", {8, 146, 121, 17}},
      {"CtEdit", "Panel1", {8, 162, 113, 21}},
      {"sbx1", "Panel1", {8, 186, 33, 22}},
      {"sbx10", "Panel1", {40, 186, 31, 22}},
      {"SpeedButton1", "Panel1", {72, 186, 46, 22}},
      {"HighPriority", "Panel1", {8, 213, 145, 17}},
      {"MessageCheck", "Panel1", {8, 227, 113, 17}},
      {"RandomDelaysCheck", "Panel1", {8, 241, 113, 17}},
      {"cbShowStdRegion", "Panel1", {8, 256, 97, 17}},
      {"SerialCombo", "Panel1", {2, 288, 125, 21}},
      {"rgXmitMode", "Panel1", {2, 312, 125, 49}},
      {"rgBaud", "Panel1", {2, 360, 125, 49}},
      {"cbBenchmarkList", "Panel1", {2, 422, 125, 21}},
      {"BenchButton", "Panel1", {2, 454, 125, 25}},
      {"BenchAllButton", "Panel1", {2, 486, 125, 25}},
      {"cbHighContrast", "Panel1", {16, 516, 97, 17}},
      {"ButtonDumpTabular", "Panel1", {8, 536, 113, 25}},
      {"Panel3", "Panel2", {1, 1, 976, 48}},
      {"ResultMemo", "Panel3", {1, 1, 432, 46}},
      {"StatusMemo", "Panel3", {436, 1, 539, 46}},
      {"Splitter1", "Panel2", {1, 49, 976, 5}},
      {"pbProgressBar", "Panel2", {1, 54, 976, 3}},
      {"TabControl1", "Panel2", {1, 57, 976, 542}},
  };
  for (const TPlace& P : Places) EXPECT_EQ(Text(Place(P.Name, P.Relative)), Text(P.Rect)) << P.Name;
  // Splitter2 is the 3-pixel gap between the panes (Qt widens the handle's own hit area).
  EXPECT_EQ(Place("StatusMemo", "Panel3").left() - Place("ResultMemo", "Panel3").right() - 1, 3);
}

// The tabs take the top of the tab control; the page below keeps the design's 4-pixel border and
// the page's button its distances to the left, right and bottom edges.
TEST_F(LayoutTest, ThePageHoldsThePaneAndItsButton) {
  const QRect Pane = Place("drawPane", "TabControl1");
  EXPECT_EQ(Pane.left(), 4);
  EXPECT_EQ(Pane.width(), 968);
  EXPECT_EQ(542 - (Pane.top() + Pane.height()), 4);
  const QRect Button = Place("ButtonRunThisOne", "TabControl1");
  EXPECT_EQ(Button.left(), 280);
  EXPECT_EQ(976 - (Button.left() + Button.width()), 311);
  EXPECT_EQ(542 - (Button.top() + Button.height()), 18);
  EXPECT_EQ(Button.height(), 20);
}

// velmora-run's default count is the one the window starts with: its pane at the design size.
TEST_F(LayoutTest, TheFirstResizeWritesTenTimesTheDataWidth) {
  EXPECT_EQ(Form->CtEdit->text(), "9180");
  EXPECT_EQ(Form->drawPane->width(), DesignPaneWidth);
  EXPECT_EQ(Form->CtEdit->text().toStdString(), DesignPassCount());
}

}  // namespace

namespace {

// Without fonts-wine the window keeps the system font, at the design's 11 pixels.
TEST(DesignFonts, FallBackWhenTheFontsAreMissing) {
  const QFont Before = QApplication::font();
  EXPECT_FALSE(LoadDesignFonts("/nonexistent/fonts"));
  EXPECT_EQ(QApplication::font().pixelSize(), 11);
  EXPECT_EQ(QApplication::font().family(), Before.family());
  QApplication::setFont(Before);
}

}  // namespace

namespace {

TEST(DesignFonts, UseTheMetricCompatibleFontsWhenPresent) {
  if (!QFile::exists("/usr/share/wine/fonts/ms_sans_serif.ttf")) GTEST_SKIP() << "fonts-wine is not installed";
  const QFont Before = QApplication::font();
  EXPECT_TRUE(LoadDesignFonts());
  EXPECT_EQ(QApplication::font().family(), "MS Sans Serif");
  EXPECT_EQ(QApplication::font().pixelSize(), 11);
  QApplication::setFont(Before);
}

}  // namespace
