#pragma once
// A window stand-in for the chart: records stages, progress, status lines and pane copies.
#include <functional>
#include <string>
#include <vector>

#include "graphs/Graphs.h"
#include "tests/common/RunUntil.h"

class TFakeGraphHost : public TGraphHost {
 public:
  QSize Pane{300, 200};
  QSize Window{400, 300};
  int StripWidth = 976;
  bool ShowStd = false, HighContrast = false;
  TbufType* Record = nullptr;
  QImage PaneImg;
  std::vector<std::string> Status, Errors;
  std::vector<std::pair<std::string, float>> Stages;
  std::vector<double> Progress;
  int ContrastFlipsAtReport = 0;  // a report, counted from 1 in Progress, that clicks "High Contrast"
  int Repaints = 0, Invalidates = 0;
  // Runs inside ShowStage, where the window processes waiting messages.
  std::function<void(const std::string&)> OnStage;
  // The window's repaint() paints at once; its paint handler forwards to drawPanePaint.
  bool PaintOnRepaint = true;

  void ShowStage(const std::string& Text, TColor, float Fraction) override {
    Stages.emplace_back(Text, Fraction);
    Status.push_back(Text);
    if (OnStage) OnStage(Text);
  }
  void ShowProgress(double Fraction) override {
    Progress.push_back(Fraction);
    if (ContrastFlipsAtReport > 0 && Progress.size() == static_cast<std::size_t>(ContrastFlipsAtReport))
      HighContrast = !HighContrast;
  }
  int ProgressWidth() const override { return StripWidth; }
  void AppendStatus(const std::string& Line) override { Status.push_back(Line); }
  void AppendResult(const std::string&) override {}
  QSize PaneClientSize() const override { return Pane; }
  QSize WindowSize() const override { return Window; }
  bool ShowStdRegionChecked() const override { return ShowStd; }
  bool HighContrastChecked() const override { return HighContrast; }
  TbufType* RecordOnShow() override { return Record; }
  QImage& PaneImage() override { return PaneImg; }
  void RepaintPane() override {
    ++Repaints;
    if (PaintOnRepaint) drawPanePaint(*this);
  }
  void InvalidatePane() override { ++Invalidates; }
  void ShowError(const std::string& Text) override { Errors.push_back(Text); }

  int Count(const std::string& Line) const {
    int N = 0;
    for (const std::string& S : Status) N += S == Line;
    return N;
  }
};

// Runs the event loop until the idle repaint is neither installed nor running, then to one more
// idle moment, so that what it queued (an error report) has run too.
inline void RunIdleRepaint(const std::source_location Where = std::source_location::current()) {
  velmora_test::RunUntil(
      "the idle repaint to be neither installed nor running",
      [] { return Graph.IdleHost == nullptr && !Graph.Rendering; }, Where);
  velmora_test::ReachIdle(1, Where);
}

// The pixel word a TColor drawn by the canvas reads back as through Rgb (red in bits 16-23).
inline int32_t Px(TColor Color) noexcept { return static_cast<int32_t>(PixelWord(Color) & 0xFFFFFFu); }

// The pixel's word without its top byte, read through the bitmap's pixel access as the plots read
// it; -1 off the bitmap.
inline int32_t Rgb(TScanBitmap& Bitmap, int X, int Y) {
  const uint32_t* P = Bitmap.PixelPtr(X, Y);
  return P != nullptr ? static_cast<int32_t>(*P & 0xFFFFFFu) : -1;
}

// A record with the given durations, statistics filled as the engine computes them, sorted copy
// longest first.
TbufType MakeRecord(const std::vector<double>& Durations, const std::string& Name = "NOP");
