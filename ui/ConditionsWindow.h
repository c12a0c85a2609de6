#pragma once
// The Run Conditions window: the processor, the real-time priority, the memory lock and the
// warm-up that the main window's next runs hold around their passes, beyond the design's options;
// and what the machine imposes on the processor they will run on, with a warning for what adds noise.
// It only writes the conditions; each run takes them through the engine as velmora-run's options
// do, and Run Details shows what each run asked for and what the system granted.
#include <QCheckBox>
#include <QLabel>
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
  QLabel* Machine;  // the machine's conditions of the processor the passes will run on, and its warnings

 private:
  void Apply();  // the controls into the conditions, at every change
  void ShowMachine();
  TConditions& Conditions_;
  bool Showing_ = false;
};
