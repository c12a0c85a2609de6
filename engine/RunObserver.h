#pragma once
// What a run reports as it goes, beyond the stages and the pane lines: a turn for waiting
// messages, the flag that stops it, and the edges of its passes.
#include "Bench.h"
#include "RunConditions.h"
#include "StageHost.h"
#include "StopFlag.h"

class TRunObserver : public TStageHost {
 public:
  // Handles the messages that wait (the window's), when the run processes messages in its loop
  // or a probe waits.
  virtual void ProcessMessages() {}
  // Read between passes: once set (the window closes, Ctrl-C), the run stops after the pass under way.
  virtual const TStopFlag& StopFlag() const = 0;
  // The passes of Rec are about to start, the run's conditions taken with what became of them.
  virtual void PassesStarting(const TbufType& /*Rec*/, const TRunConditions& /*Granted*/) {}
  // The passes have ended, however they ended, and the conditions are given back. Must not throw.
  virtual void PassesEnded() noexcept {}
};
