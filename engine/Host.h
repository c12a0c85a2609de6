#pragma once
// What the engine and the chart need of the window: panes, stage reports, message pumping and
// the controls a run reads. The window implements it; tests implement it with a recorder.
#include <cstdint>
#include <string>

#include "Bench.h"
#include "Colors.h"

class TStageHost {
 public:
  virtual ~TStageHost() = default;
  // Colours the strip with BlendColor(0, Color, Fraction), adds Text to the status pane and
  // processes waiting messages once.
  virtual void ShowStage(const std::string& Text, TColor Color, float Fraction) = 0;
  // Fills the strip from its left end to min(Fraction, 1) of its width; pumps nothing.
  virtual void ShowProgress(double Fraction) = 0;
  virtual int ProgressWidth() const = 0;
  virtual void AppendStatus(const std::string& Line) = 0;
  virtual void AppendResult(const std::string& Line) = 0;
};

class TRunHost : public TStageHost {
 public:
  virtual void ProcessMessages() = 0;
  virtual std::string LongTimeText() = 0;
  virtual void Beep() = 0;

  // The benchmark list: an item's text and its probe.
  virtual int ItemCount() const = 0;
  virtual std::string ItemName(int Index) const = 0;
  virtual TProbeProc ItemProbe(int Index) const = 0;
  virtual int SelectedListIndex() const = 0;
  virtual int SelectedTabIndex() const = 0;
  virtual void SelectTab(int Index) = 0;  // in code: not a user's tab change

  virtual std::string PassCountText() const = 0;
  virtual bool RandomDelaysChecked() const = 0;
  virtual bool MessageChecked() const = 0;
  virtual bool HighPriorityChecked() const = 0;

  virtual void SetRunButtonsEnabled(bool Enabled) = 0;
  // A run handler has started: the run flag is set and the run buttons are disabled.
  virtual void RunHandlerStarted() = 0;
  // A run handler has ended, however it ended: the run flag is clear and the run buttons are
  // enabled, so the records may be read again. Called during unwinding: must not throw.
  virtual void RunHandlerEnded() noexcept = 0;
  virtual void SetHighContrastVisible(bool Visible) = 0;
  // Called as a run starts, before the run buttons are disabled: a run button that holds the
  // focus hands it to the window.
  virtual void FocusWindow() = 0;

  virtual void PaintBackground(TbufType& Rec) = 0;
  virtual void ChartStale() = 0;          // mark the chart stale and repaint its pane
  virtual bool RenderActive() const = 0;  // a chart render is between its start and "Done"

  // Devices: availability by name, and the run's start and end for their per-run state.
  virtual bool DeviceAvailable(const std::string& Name) = 0;
  virtual void RunStarting(int64_t RunStart) = 0;
  virtual void RunEnded() = 0;

  // Conditions held around the passes and nowhere else: taken once the arrays and the priority
  // are set, before the first pass (a warm-up's included), and given back as the passes end,
  // however they end. The window holds none.
  virtual void PassesStarting(TbufType& /*Rec*/) {}
  virtual void PassesEnded() noexcept {}
  // Passes run just before the timed ones, under the same conditions, and left out of every figure.
  virtual int32_t WarmupPasses() const { return 0; }
};
