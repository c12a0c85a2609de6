#pragma once
// A run as a value: what to run goes in (the benchmark, its passes, the options, the conditions
// and a warm-up), the record and the outcome come out. The window builds one from its controls,
// velmora-run from its options, the benches directly. Another kind of run is another request.
#include <cstdint>
#include <functional>
#include <string>

#include "Bench.h"
#include "RunConditions.h"

class TConditions;
class TRunObserver;

// The design's three options of a run.
struct TRunOptions {
  bool RandomDelays = false;
  bool ProcessMessages = false;
  bool HighPriority = false;
};

// The per-run state of the device that a benchmark calls: opened as the passes start (the serial
// spacing counts from there), closed as the run ends however it ends.
class TRunDevice {
 public:
  virtual ~TRunDevice() = default;
  // Observer is the run's, for a probe that waits and processes messages meanwhile.
  virtual void RunStarting(int64_t RunStart, TRunObserver& Observer) = 0;
  virtual void RunEnded() noexcept = 0;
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

// Where a run's passes run when not in this process: velmora-run's --isolate runs them in a child
// process, where a crash or a pass that does not return ends them early. The passes that returned
// before it come back, with Rec.EarlyEnd saying why. Device is the run's, to close in the child.
class TPassesRunner {
 public:
  virtual ~TPassesRunner() = default;
  virtual TPassesDone Run(TbufType& Rec, const TPassesJob& Job, TRunDevice* Device) = 0;
};

struct TRunRequest {
  std::string Name;  // as the benchmark list shows it
  TProbeProc Probe = nullptr;
  int32_t Passes = 0;  // timed passes
  TRunOptions Options;
  // Passes run just before the timed ones, under the same conditions, and left out of every figure.
  int32_t Warmup = 0;
  // Held around the passes and nowhere else: taken once the arrays and the priority are set, before
  // the first pass (a warm-up's included), given back as the passes end. None when null.
  TConditions* Conditions = nullptr;
  TRunDevice* Device = nullptr;     // none when null
  TPassesRunner* Runner = nullptr;  // null: the passes run here
  // What the figures are made with: the counter's ticks per second, and the decimal separator of
  // the result lines.
  int64_t PerSecond = 0;
  char DecimalSeparator = '.';
};

struct TRunOutcome {
  uint32_t LastStatus = 0;  // the last timed pass's status
  TRunConditions Granted;   // what the conditions asked for got; empty without conditions
};
