#pragma once
// What the run, the statistics and the chart report as they go: the stage and the progress for
// the strip, and the lines for the two panes. The window shows them, velmora-run writes them to
// the terminal, tests record them.
#include <string>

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
