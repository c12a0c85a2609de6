#pragma once
// The window's own part in a run: its buttons, tabs, focus, beep and chart. A run without a window
// (velmora-run, bench/) has none of these, so each hook does nothing by default.
#include "Bench.h"

class TRunWindow {
 public:
  virtual ~TRunWindow() = default;

  virtual void Beep() {}
  virtual int SelectedTabIndex() const { return -1; }
  virtual void SelectTab(int /*Index*/) {}  // in code: not a user's tab change

  virtual void SetRunButtonsEnabled(bool /*Enabled*/) {}
  // A run handler has started: the run flag is set and the run buttons are disabled.
  virtual void RunHandlerStarted() {}
  // A run handler has ended, however it ended: the run flag is clear and the run buttons are
  // enabled, so the records may be read again. Called during unwinding: must not throw.
  virtual void RunHandlerEnded() noexcept {}
  virtual void SetHighContrastVisible(bool /*Visible*/) {}
  // Called as a run starts, before the run buttons are disabled: a run button that holds the
  // focus hands it to the window.
  virtual void FocusWindow() {}

  virtual void PaintBackground(TbufType& /*Rec*/) {}
  virtual void ChartStale() {}                         // mark the chart stale and repaint its pane
  virtual bool RenderActive() const { return false; }  // a chart render is between its start and "Done"
};
