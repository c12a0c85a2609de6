#pragma once
// The Run Conditions window: the processor, the real-time priority, the memory lock and the
// warm-up that the main window's next runs hold around their passes, beyond the design's options.
// It only writes the conditions; each run takes them through the engine as velmora-run's options
// do, and Run Details shows what each run asked for and what the system granted.
#include <QCheckBox>
#include <QSpinBox>
#include <QWidget>

#include "engine/Conditions.h"

class TConditionsWindow : public QWidget {
  Q_OBJECT
 public:
  TConditionsWindow(TConditions& Conditions, QWidget* Parent);
  // The controls take what the conditions hold.
  void ShowConditions();

  QCheckBox* CpuCheck;
  QSpinBox* CpuBox;
  QCheckBox* FifoCheck;
  QSpinBox* FifoBox;
  QCheckBox* MlockCheck;
  QSpinBox* WarmupBox;

 private:
  void Apply();  // the controls into the conditions, at every change
  TConditions& Conditions_;
  bool Showing_ = false;
};
