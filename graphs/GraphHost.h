#pragma once
// What the chart needs of the main window, beyond the stage reports. The window implements it;
// the chart tests implement it with a recorder.
#include <QImage>
#include <QSize>
#include <string>

#include "engine/Bench.h"
#include "engine/StageHost.h"

class TGraphHost : public TStageHost {
 public:
  // Client size of the chart pane (drawPane).
  virtual QSize PaneClientSize() const = 0;
  // Outer size of the main window; the background fill covers at least this and the whole bitmap.
  virtual QSize WindowSize() const = 0;
  virtual bool ShowStdRegionChecked() const = 0;  // cbShowStdRegion
  virtual bool HighContrastChecked() const = 0;   // cbHighContrast
  // The record of the tab on show (BenchRecords at TabControl1's index), or null when there is none.
  virtual TbufType* RecordOnShow() = 0;
  // The image the pane shows. The chart copies into it and then calls RepaintPane.
  virtual QImage& PaneImage() = 0;
  // Paints the pane at once from PaneImage (QWidget::repaint); the paint it causes must call
  // drawPanePaint, which knows not to install the idle repaint again.
  virtual void RepaintPane() = 0;
  // Schedules a paint of the pane (QWidget::update).
  virtual void InvalidatePane() = 0;
  // A render failed: shows Text in the error box. Called from a queued call, outside the render.
  virtual void ShowError(const std::string& Text) = 0;
  // A render has ended, whether it drew, was aborted or failed. Must not throw.
  virtual void RenderEnded() {}
};
