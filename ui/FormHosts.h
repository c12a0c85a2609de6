#pragma once
// The window's two faces for the lower layers: what a run needs of it and what the chart needs
// of it. Each forwards to the window's controls; the window owns one of each.
#include <QImage>
#include <QSize>
#include <string>

#include "devices/DeviceRun.h"
#include "engine/Host.h"
#include "graphs/GraphHost.h"

class TForm1;

// The run's view of the window, the window's own hooks in a run included, and the devices' part
// in the runs it makes.
class TFormRunHost : public TRunHost, public TRunWindow, public TDeviceRun {
 public:
  explicit TFormRunHost(TForm1& Form) : Form_(Form) {}
  TRunWindow& Window() override { return *this; }
  void ShowStage(const std::string& Text, TColor Color, float Fraction) override;
  void ShowProgress(double Fraction) override;
  int ProgressWidth() const override;
  void AppendStatus(const std::string& Line) override;
  void AppendResult(const std::string& Line) override;
  void ProcessMessages() override;
  const TStopFlag& StopFlag() const override;
  std::string LongTimeText() override;
  void Beep() override;
  int ItemCount() const override;
  std::string ItemName(int Index) const override;
  TProbeProc ItemProbe(int Index) const;
  int SelectedListIndex() const override;
  int SelectedTabIndex() const override;
  void SelectTab(int Index) override;
  TRunRequest Request(int Index) override;
  std::string PassCountText() const override;
  void SetRunButtonsEnabled(bool Enabled) override;
  void RunHandlerStarted() override;
  void RunHandlerEnded() noexcept override;
  void SetHighContrastVisible(bool Visible) override;
  void FocusWindow() override;
  void PaintBackground(TbufType& Rec) override;
  void ChartStale() override;
  bool RenderActive() const override;
  bool DeviceAvailable(const std::string& Name) override;
  bool XmitBinary() const override;
  void PassesStarting(const TbufType& Rec, const TRunConditions& Granted) override;
  void PassesEnded() noexcept override;

 private:
  TForm1& Form_;
  int PassesIndex_ = -1;  // the record whose passes run
};

// The chart's view of the window.
class TFormGraphHost : public TGraphHost {
 public:
  explicit TFormGraphHost(TForm1& Form) : Form_(Form) {}
  void ShowStage(const std::string& Text, TColor Color, float Fraction) override;
  void ShowProgress(double Fraction) override;
  int ProgressWidth() const override;
  void AppendStatus(const std::string& Line) override;
  void AppendResult(const std::string& Line) override;
  QSize PaneClientSize() const override;
  QSize WindowSize() const override;
  bool ShowStdRegionChecked() const override;
  bool HighContrastChecked() const override;
  TbufType* RecordOnShow() override;
  QImage& PaneImage() override;
  void RepaintPane() override;
  void InvalidatePane() override;
  void ShowError(const std::string& Text) override;
  void RenderEnded() override;

 private:
  TForm1& Form_;
};
