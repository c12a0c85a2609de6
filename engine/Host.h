#pragma once
// What the engine and the chart need of whoever runs them: stage reports and panes (both), and
// for a run message pumping, the list and options it reads and the devices' edges. The window,
// velmora-run and the benches implement it; tests implement it with a recorder.
#include <cstdint>
#include <functional>
#include <string>

#include "Bench.h"
#include "Colors.h"
#include "RunWindow.h"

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

// What a run's warm-up and timed passes did: how many timed passes returned, the last one's status
// and what the thread went through meanwhile.
struct TPassesDone {
  int32_t Done = 0;
  uint32_t LastStatus = 0;
  TRunUsage Usage;
};
// A run's warm-up and timed passes, each timed pass written into Passes and Results (room for all).
using TPassesJob = std::function<TPassesDone(TTimedPass* Passes, uint32_t* Results)>;

class TRunHost : public TStageHost {
 public:
  // The window's own hooks. A run without a window implements none: it gets hooks that do nothing.
  virtual TRunWindow& Window() {
    static TRunWindow None;
    return None;
  }

  virtual void ProcessMessages() = 0;
  virtual std::string LongTimeText() = 0;

  // The benchmark list: an item's text and its probe, and the item chosen.
  virtual int ItemCount() const = 0;
  virtual std::string ItemName(int Index) const = 0;
  virtual TProbeProc ItemProbe(int Index) const = 0;
  virtual int SelectedListIndex() const = 0;

  // The options a run reads.
  virtual std::string PassCountText() const = 0;
  virtual bool RandomDelaysChecked() const = 0;
  virtual bool MessageChecked() const = 0;
  virtual bool HighPriorityChecked() const = 0;

  // Devices: availability by name, and the run's start and end for their per-run state.
  virtual bool DeviceAvailable(const std::string& Name) = 0;
  virtual void RunStarting(int64_t RunStart) = 0;
  virtual void RunEnded() = 0;

  // Conditions held around the passes and nowhere else: taken once the arrays and the priority
  // are set, before the first pass (a warm-up's included), and given back as the passes end,
  // however they end.
  virtual void PassesStarting(TbufType& /*Rec*/) {}
  virtual void PassesEnded() noexcept {}
  // Runs the run's warm-up and timed passes (Job) into Rec's arrays. velmora-run's --isolate runs
  // them in a child process instead, where a crash or a pass that does not return ends them early:
  // the passes that returned before it come back, with Rec.EarlyEnd saying why.
  virtual TPassesDone RunPasses(TbufType& Rec, const TPassesJob& Job) {
    return Job(Rec.Passes.data(), Rec.Results.data());
  }
  // Passes run just before the timed ones, under the same conditions, and left out of every figure.
  virtual int32_t WarmupPasses() const { return 0; }
};
