// Guards the lazy drawing pipeline: renders only at idle (never inside processEvents or nested),
// one render per burst of paints, no re-arming by the copy's own paint, resizes, empty tabs,
// changes made during a render, and recovery from a render that fails part-way.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <stdexcept>

#include "FakeGraphHost.h"
#include "engine/Engine.h"

// A named namespace: its fixture is the base of test classes that have external linkage.
namespace pipeline_test {

class Pipeline : public testing::Test {
 protected:
  void SetUp() override {
    Graph = {};
    Graph.ChartBitmap = std::make_unique<TScanBitmap>();
    Rec = MakeRecord({12, 30, 18, 15, 22, 15, 40, 16, 14, 15});
    Host.Record = &Rec;
    Host.Pane = {320, 200};
    Host.Window = {400, 300};
  }
  void TearDown() override {
    velmora_test::ReachIdle();  // let no installed handler outlive the test's host
    Graph = {};
    Graph.ChartBitmap.reset();
  }
  int Renders() const { return Host.Count("Sorted Bar Graphing..."); }
  bool PaneShowsBitmap() {
    QImage Expected(Graph.ChartBitmap->Width(), Graph.ChartBitmap->Height(), QImage::Format_RGB32);
    Graph.ChartBitmap->BlitTo(Expected, 0, 0);
    for (int Y = 0; Y < Expected.height(); ++Y)
      for (int X = 0; X < Expected.width(); ++X)
        if (Host.PaneImg.pixel(X, Y) != Expected.pixel(X, Y)) {
          ADD_FAILURE() << X << "," << Y << std::hex << " " << Host.PaneImg.pixel(X, Y) << " " << Expected.pixel(X, Y);
          return false;
        }
    return Host.PaneImg == Expected;
  }
  TFakeGraphHost Host;
  TbufType Rec;
};

}  // namespace pipeline_test

using namespace pipeline_test;

TEST_F(Pipeline, FirstIdleSizesTheBitmapAndRendersOnce) {
  drawPanePaint(Host);
  drawPanePaint(Host);  // two paints before idle
  EXPECT_EQ(Graph.IdleHost, static_cast<TGraphHost*>(&Host));
  QCoreApplication::processEvents();
  EXPECT_TRUE(Host.Status.empty()) << "rendered inside processEvents";
  RunIdleRepaint();
  EXPECT_EQ(Graph.IdleHost, nullptr);
  EXPECT_EQ(Host.Count("Done"), 1);
  ASSERT_GE(Host.Status.size(), 5u);
  const std::vector<std::string> LastFive(Host.Status.end() - 5, Host.Status.end());
  EXPECT_EQ(
      LastFive,
      (std::vector<std::string>{
          "Sorted Bar Graphing...", "Scatter Graphing...",
          "histogram buffer length = " +
              std::to_string(RoundInt(static_cast<long double>(Rec.MaxTime - Rec.MinTime) * Rec.YScale * 100) + 1),
          "Histogram Graphing...", "Done"}));
  EXPECT_EQ(Host.Stages.back().second, 1.0f);
  EXPECT_EQ(Host.Progress.back(), 1.0);
  EXPECT_EQ(Graph.ChartBitmap->Width(), 320);
  EXPECT_EQ(Graph.ChartBitmap->Height(), 200);
  EXPECT_FALSE(Graph.BitmapStale || Graph.GraphStale || Graph.GraphBusy || Graph.Rendering || Graph.Blitting);
  EXPECT_EQ(Host.Repaints, 1);
  EXPECT_TRUE(PaneShowsBitmap());
  // The copy's own paint did not install the handler again.
  velmora_test::ReachIdle();
  EXPECT_EQ(Host.Repaints, 1);
  // A later paint without changes only copies.
  drawPanePaint(Host);
  RunIdleRepaint();
  EXPECT_EQ(Host.Repaints, 2);
  EXPECT_EQ(Renders(), 1);
}

struct THandlerCase {
  const char* Name;
  void (*Handler)(TGraphHost&);
  bool Resizes, Invalidates;
};

class PipelineHandler : public Pipeline, public testing::WithParamInterface<THandlerCase> {};

TEST_P(PipelineHandler, RendersAgainAtTheNextIdle) {
  const THandlerCase& C = GetParam();
  drawPanePaint(Host);
  RunIdleRepaint();
  ASSERT_EQ(Renders(), 1);
  if (C.Resizes) Host.Pane = {400, 240};
  C.Handler(Host);
  EXPECT_EQ(Host.Invalidates, C.Invalidates ? 1 : 0) << C.Name;
  if (C.Invalidates) drawPanePaint(Host);  // the paint that the invalidation causes
  RunIdleRepaint();
  EXPECT_EQ(Renders(), 2) << C.Name;
  EXPECT_EQ(Graph.ChartBitmap->Width(), C.Resizes ? 400 : 320) << C.Name;
  EXPECT_EQ(Graph.ChartBitmap->Height(), C.Resizes ? 240 : 200) << C.Name;
  EXPECT_TRUE(PaneShowsBitmap());
}

INSTANTIATE_TEST_SUITE_P(Cases, PipelineHandler,
                         testing::Values(THandlerCase{"FormResize", FormResize, true, true},
                                         THandlerCase{"Splitter1Moved", Splitter1Moved, true, true},
                                         THandlerCase{"cbShowStdRegionClick", cbShowStdRegionClick, false, true},
                                         THandlerCase{"TabControl1Change", TabControl1Change, false, true},
                                         THandlerCase{"cbHighContrastClick", cbHighContrastClick, false, false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(Pipeline, TabWithoutPassesDrawsNothingAndShowsThePlainPane) {
  drawPanePaint(Host);
  RunIdleRepaint();
  const QImage Chart = Graph.ChartBitmap->Image().copy();
  TbufType Never;
  Host.Record = &Never;
  Host.Status.clear();
  TabControl1Change(Host);
  drawPanePaint(Host);
  RunIdleRepaint();
  EXPECT_TRUE(Host.Status.empty());
  EXPECT_FALSE(Graph.GraphStale);
  EXPECT_TRUE(Graph.ChartBitmap->Image() == Chart);
  EXPECT_EQ(Host.PaneImg.pixel(10, 10), PixelWord(clBtnFace));
  // Uncovering the pane afterwards (the focus entering the page) keeps it plain: the bitmap's
  // chart is another benchmark's.
  for (int Uncover = 0; Uncover < 2; ++Uncover) {
    drawPanePaint(Host);
    RunIdleRepaint();
    EXPECT_EQ(Host.PaneImg.pixel(10, 10), PixelWord(clBtnFace));
    EXPECT_EQ(Host.PaneImg.pixel(160, 100), PixelWord(clBtnFace));
  }
  EXPECT_TRUE(Host.Status.empty());
  // Back on the benchmark with passes, its own chart.
  Host.Record = &Rec;
  TabControl1Change(Host);
  drawPanePaint(Host);
  RunIdleRepaint();
  EXPECT_TRUE(PaneShowsBitmap());
}

TEST_F(Pipeline, TabChosenInCodeShowsItsOwnChartAtTheNextRepaint) {
  drawPanePaint(Host);
  RunIdleRepaint();
  TbufType Other = MakeRecord({5, 6, 7});
  Other.Name = "Other";
  Host.Record = &Other;  // a run chose this tab: no TabControl1Change
  Host.Status.clear();
  drawPanePaint(Host);
  RunIdleRepaint();
  EXPECT_EQ(Renders(), 1);
  EXPECT_TRUE(PaneShowsBitmap());
  TbufType Never;
  Host.Record = &Never;
  drawPanePaint(Host);
  RunIdleRepaint();
  EXPECT_EQ(Host.PaneImg.pixel(160, 100), PixelWord(clBtnFace));
}

TEST_F(Pipeline, ARunOfNoPassesEndsWithDone) {
  TbufType Empty;
  Empty.Name = "NOP";  // it ran, with 0 passes
  Host.Record = &Empty;
  drawPanePaint(Host);
  RunIdleRepaint();
  ASSERT_FALSE(Host.Status.empty());
  EXPECT_EQ(Host.Status.back(), "Done");
  EXPECT_EQ(Host.Progress.back(), 1.0);
  EXPECT_EQ(Host.PaneImg.pixel(10, 10), PixelWord(clBtnFace));
  // A repaint without changes says nothing more.
  drawPanePaint(Host);
  RunIdleRepaint();
  EXPECT_EQ(Host.Count("Done"), 1);
}

TEST_F(Pipeline, ARunClearsItsChartOnThePaneAtOnce) {
  drawPanePaint(Host);
  RunIdleRepaint();
  TbufType Next;
  ClearChartForRun(Host, Next);
  EXPECT_EQ(Host.PaneImg.pixel(160, 100), PixelWord(ChartBackground));
}

TEST_F(Pipeline, NoRenderStartsInsideARender) {
  int Nested = 0;
  Host.OnStage = [&](const std::string& Text) {
    EXPECT_TRUE(Graph.Rendering) << Text;
    if (Text != "Scatter Graphing...") return;
    drawPanePaint(Host);
    QCoreApplication::processEvents();
    velmora_test::ReachIdle();  // even a nested loop (a modal box) must not start one
    Nested = Renders();
  };
  drawPanePaint(Host);
  RunIdleRepaint();
  EXPECT_EQ(Nested, 1);
  EXPECT_FALSE(Graph.Rendering);
  // The paint made during the render is served afterwards by a copy, not by another render.
  EXPECT_EQ(Renders(), 1);
  EXPECT_EQ(Host.Repaints, 2);
}

// A quit asked for from a render's stage report, where the window processes messages, ends the
// loop once the render is done. Were its wake-up lost to that message processing, the loop would
// sleep until some other event came (here none: the test would hang until the runner stops it).
TEST_F(Pipeline, AQuitAskedForDuringARenderEndsTheLoop) {
  QEventLoop Loop;
  Host.OnStage = [&Loop](const std::string& Text) {
    if (Text != "Scatter Graphing...") return;
    Loop.quit();
    QCoreApplication::processEvents();  // as the window's stage report does
  };
  drawPanePaint(Host);
  Loop.exec();
  EXPECT_EQ(Host.Count("Done"), 1);
}

TEST_F(Pipeline, ChangeDuringARenderIsNotLost) {
  Host.OnStage = [&](const std::string& Text) {
    if (Text == "Scatter Graphing...") TabControl1Change(Host);
  };
  drawPanePaint(Host);
  RunIdleRepaint();
  Host.OnStage = nullptr;
  drawPanePaint(Host);
  RunIdleRepaint();
  EXPECT_EQ(Renders(), 2);
}

TEST_F(Pipeline, NoRenderWhileARunIsActive) {
  Engine.RunActive = true;
  drawPanePaint(Host);
  velmora_test::ReachIdle();
  EXPECT_EQ(Renders(), 0);
  EXPECT_EQ(Graph.IdleHost, static_cast<TGraphHost*>(&Host));
  Engine.RunActive = false;
  RunIdleRepaint();
  EXPECT_EQ(Renders(), 1);
}

TEST_F(Pipeline, FailedRenderIsReportedAndNotRepeated) {
  Host.OnStage = [](const std::string& Text) {
    if (Text == "Histogram Graphing...") throw std::runtime_error("out of luck");
  };
  drawPanePaint(Host);
  RunIdleRepaint();
  EXPECT_EQ(Host.Errors, std::vector<std::string>{"out of luck"});
  EXPECT_FALSE(Graph.GraphBusy || Graph.Rendering || Graph.GraphStale || Graph.BitmapStale || Graph.GraphAbort);
  EXPECT_EQ(Host.Count("Done"), 0);
  drawPanePaint(Host);
  RunIdleRepaint();
  EXPECT_EQ(Renders(), 1);
  EXPECT_EQ(Host.Errors.size(), 1u);
  EXPECT_TRUE(PaneShowsBitmap());
}

TEST_F(Pipeline, EscDuringTheRenderStopsOnlyTheObeyingPlot) {
  struct TCase {
    std::string EscAt;
    std::vector<std::string> Tail;
  };
  const std::string Length = "histogram buffer length = ";
  const TCase Cases[] = {
      {"Sorted Bar Graphing...", {"Sorted Bar Graphing...", "Graphing aborted by user.", "Scatter Graphing..."}},
      {"Scatter Graphing...", {"Histogram Graphing...", "Graphing aborted by user.", "Done"}},
      {"Histogram Graphing...", {"Histogram Graphing...", "Graphing aborted by user.", "Done"}},
      {"Done", {"Scatter Graphing...", "histogram", "Histogram Graphing...", "Done"}},
  };
  for (const TCase& C : Cases) {
    Host.Status.clear();
    Host.OnStage = [&](const std::string& Text) {
      if (Text == C.EscAt) FormKeyPress(27);
    };
    Graph.GraphStale = true;
    IdleRepaint(Host);
    EXPECT_EQ(Host.Count("Graphing aborted by user."), C.EscAt == "Done" ? 0 : 1) << C.EscAt;
    EXPECT_EQ(Host.Status.back(), "Done");
    auto It = std::search(Host.Status.begin(), Host.Status.end(), C.Tail.begin(), C.Tail.end(),
                          [](const std::string& A, const std::string& B) { return A.rfind(B, 0) == 0; });
    EXPECT_NE(It, Host.Status.end()) << C.EscAt;
    EXPECT_FALSE(Graph.GraphAbort || Graph.GraphBusy);
  }
}

TEST_F(Pipeline, PanesSmallerThanTheMarginsRenderWithoutFailing) {
  Rec = MakeRecord({5, 500, 12, 0, 40});
  for (QSize Pane : {QSize(0, 0), QSize(1, 1), QSize(30, 30), QSize(60, 120), QSize(200, 60), QSize(90, 101)}) {
    Host.Pane = Pane;
    Graph.BitmapStale = true;
    Host.Status.clear();
    IdleRepaint(Host);
    EXPECT_TRUE(Host.Errors.empty()) << Pane.width() << "x" << Pane.height();
    EXPECT_EQ(Host.Status.back(), "Done");
    EXPECT_EQ(Graph.ChartBitmap->Width(), Pane.width());
    EXPECT_EQ(Host.PaneImg.size(), Pane.isEmpty() ? QSize(0, 0) : Pane);
  }
  velmora_test::ReachIdle();
  EXPECT_TRUE(Host.Errors.empty());
}
