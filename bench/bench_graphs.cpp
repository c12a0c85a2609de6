// Time from a stale chart to "Done" for a recorded-like distribution at the design's pane size,
// and the share of each plot. Usage: bench_graphs [passes ...] [--png file]
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BenchObserver.h"
#include "engine/Statistics.h"
#include "graphs/Graphs.h"

namespace {

using TClock = std::chrono::steady_clock;

class TBenchHost : public TGraphHost {
 public:
  TbufType* Record = nullptr;
  QImage Pane;
  TClock::time_point Last = TClock::now();
  std::string Stage = "Start";
  std::map<std::string, double> Seconds;

  void Mark(const std::string& Next) {
    const TClock::time_point Now = TClock::now();
    Seconds[Stage] += std::chrono::duration<double>(Now - Last).count();
    Stage = Next;
    Last = Now;
  }
  void ShowStage(const std::string& Text, TColor, float) override { Mark(Text); }
  void ShowProgress(double) override {}
  int ProgressWidth() const override { return 976; }
  void AppendStatus(const std::string&) override {}
  void AppendResult(const std::string&) override {}
  QSize PaneClientSize() const override { return {968, 532}; }
  QSize WindowSize() const override { return {1000, 760}; }
  bool ShowStdRegionChecked() const override { return true; }
  bool HighContrastChecked() const override { return false; }
  TbufType* RecordOnShow() override { return Record; }
  QImage& PaneImage() override { return Pane; }
  void RepaintPane() override {}
  void InvalidatePane() override {}
  void ShowError(const std::string& Text) override { std::fprintf(stderr, "error: %s\n", Text.c_str()); }
};

// Mostly 15 to 25 us, skewed toward the short end, with a thin tail up to about 400 us.
TbufType RecordedLike(std::size_t Count) {
  TbufType Rec;
  Rec.Name = "DIO_ReadAll()";
  Rec.Passes.resize(Count);
  uint32_t State = 1;
  double T = 0;
  for (TTimedPass& P : Rec.Passes) {
    State = State * 134775813u + 1u;
    const double U = State / 4294967296.0;
    State = State * 134775813u + 1u;
    const double V = State / 4294967296.0;
    double D = 15.0 + 10.0 * U * U * V;
    if (U > 0.999) D = 40.0 + 360.0 * V;
    D = std::round(D * 1000) / 1000;  // nanosecond counter
    P.Start = T;
    P.End = T + D;
    T += D + 0.2;
  }
  return Rec;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication App(argc, argv);
  std::vector<std::size_t> Counts;
  std::string Png;
  for (int I = 1; I < argc; ++I) {
    if (std::string(argv[I]) == "--png" && I + 1 < argc)
      Png = argv[++I];
    else
      Counts.push_back(std::strtoull(argv[I], nullptr, 10));
  }
  if (Counts.empty()) Counts = {1'000'000, 10'000'000};
  Graph.ChartBitmap = std::make_unique<TScanBitmap>();
  // Shares run from one stage report to the next: "setup" is the resize, layout and background;
  // "bars" also holds the axis, frame, reference lines and texts; "histogram" also the copy to the pane.
  std::printf("%12s %10s %10s %10s %10s %10s\n", "passes", "total s", "setup", "bars", "scatter", "histogram");
  for (std::size_t Count : Counts) {
    TbufType Rec = RecordedLike(Count);
    TBenchObserver Quiet;
    ComputeStatistics(Quiet, Rec, Engine.PerfFrequency, Engine.DecimalSeparator);
    TBenchHost Host;
    Host.Record = &Rec;
    Graph = {};  // bitmap and chart stale, as after a run
    Graph.ChartBitmap->SetSize(0, 0);
    const TClock::time_point Start = TClock::now();
    Host.Last = Start;
    IdleRepaint(Host);
    const double Total = std::chrono::duration<double>(TClock::now() - Start).count();
    Host.Mark("end");
    auto Share = [&](const char* Stage) { return 100.0 * Host.Seconds[Stage] / Total; };
    std::printf("%12zu %10.3f %9.1f%% %9.1f%% %9.1f%% %9.1f%%\n", Count, Total, Share("Start") + Share("Done"),
                Share("Sorted Bar Graphing..."), Share("Scatter Graphing..."), Share("Histogram Graphing..."));
  }
  if (!Png.empty()) Graph.ChartBitmap->Image().save(QString::fromStdString(Png));
  return 0;
}
