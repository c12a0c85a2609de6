// Guards the main window on the screens users have: a window that opens larger than the screen,
// with its title bar, run buttons and axis labels out of reach (a 1400x900 screen at twice the
// scale), and a layout squeezed to fit instead of kept at the design's pixels. Each screen is a
// child run started with that screen, as a user starts the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "OffscreenScreen.h"
#include "devices/Devices.h"
#include "engine/Engine.h"
#include "tests/common/RunUntil.h"
#include "ui/MainUnit.h"

namespace {

struct TWindowScreenCase {
  const char* Name;
  int Width, Height;  // the screen in device pixels
  const char* Scale;  // QT_SCALE_FACTOR
  bool Scrolls;       // smaller than the design's window at that scale
};

void PrintTo(const TWindowScreenCase& Case, std::ostream* Out) { *Out << Case.Name; }

class WindowFitTest : public ::testing::TestWithParam<TWindowScreenCase> {
 protected:
  void SetUp() override { Dir = std::filesystem::temp_directory_path() / ("velmora-fit-" + std::to_string(getpid())); }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::filesystem::path Dir;
};

TEST_P(WindowFitTest, OpensWithinTheScreenWithTheDesignsLayoutInside) {
  const TWindowScreenCase& Case = GetParam();
  std::filesystem::create_directories(Dir);
  if (!velmora_test::InChildRun()) {
    const velmora_test::TChildRun Child = velmora_test::RunThisTestOnScreen(Dir, Case.Width, Case.Height, Case.Scale);
    if (Child.Skipped()) GTEST_SKIP() << Child.Output;
    EXPECT_TRUE(Child.Passed()) << Child.Output;
    return;
  }
  Engine = {};
  Devices = {};
  TForm1 Form(QString::fromStdString(Dir.string()));
  Form.ErrorBox = [](const QString&) {};
  Form.BeepSound = [] {};
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  velmora_test::ReachIdle(2);
  const QRect Avail = Form.screen()->availableGeometry();
  ASSERT_EQ(Avail.width(), static_cast<int>(Case.Width / std::atof(Case.Scale)));
  EXPECT_TRUE(Avail.contains(Form.frameGeometry()))
      << "opens at " << Form.frameGeometry().width() << "x" << Form.frameGeometry().height() << "+" << Form.x() << "+"
      << Form.y() << " on " << Avail.width() << "x" << Avail.height();
  EXPECT_LE(Form.minimumWidth(), Avail.width());
  EXPECT_LE(Form.minimumHeight(), Avail.height());

  // Inside, the design's client area and layout, at any screen size.
  EXPECT_EQ(Form.ClientArea->size(), QSize(1107, 600));
  EXPECT_EQ(Form.drawPane->width(), 968);
  EXPECT_EQ(Form.CtEdit->text(), "9180");
  EXPECT_EQ(QRect(Form.Panel2->mapTo(Form.ClientArea, QPoint(0, 0)), Form.Panel2->size()), QRect(129, 0, 978, 600));
  EXPECT_EQ(QRect(Form.pbProgressBar->mapTo(Form.Panel2, QPoint(0, 0)), Form.pbProgressBar->size()),
            QRect(1, 54, 976, 3));
  EXPECT_EQ(Form.ClientScroll->horizontalScrollBar()->isVisible(), Case.Scrolls);

  // Every control can be brought into view, the run buttons and the chart's far corner included.
  QWidget* View = Form.ClientScroll->viewport();
  for (QWidget* W : std::initializer_list<QWidget*>{Form.RedetectButton, Form.BenchButton, Form.BenchAllButton,
                                                    Form.ButtonDumpTabular, Form.ButtonRunThisOne, Form.StatusMemo}) {
    // The whole widget (a text pane's own wish is only its cursor).
    const QPoint Middle = W->mapTo(Form.ClientArea, W->rect().center());
    Form.ClientScroll->ensureVisible(Middle.x(), Middle.y(), W->width() / 2 + 1, W->height() / 2 + 1);
    EXPECT_TRUE(View->rect().contains(QRect(W->mapTo(View, QPoint(0, 0)), W->size())))
        << W->objectName().toStdString() << " out of reach: at " << W->mapTo(View, QPoint(0, 0)).x() << ","
        << W->mapTo(View, QPoint(0, 0)).y() << " " << W->width() << "x" << W->height() << " in " << View->width() << "x"
        << View->height();
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowFitTest,
                         ::testing::Values(TWindowScreenCase{"TwiceTheScale", 1400, 900, "2", true},
                                           TWindowScreenCase{"NormalScale", 1400, 900, "1", false},
                                           TWindowScreenCase{"SmallScreen", 1024, 600, "1", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
