#include "Run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <vector>

#include "Conditions.h"
#include "Engine.h"
#include "PassCount.h"
#include "PassWatch.h"
#include "ProgressStep.h"
#include "Statistics.h"
#include "platform/Counter.h"
#include "platform/LoadAverage.h"
#include "platform/Memory.h"
#include "platform/Migrations.h"
#include "platform/Priority.h"
#include "platform/Usage.h"

namespace {

// Only the status text is shown: the design reports the final pass's status as unsigned.
std::string StatusText(uint32_t Status) { return "Error " + std::to_string(Status); }

// A line per setting: "set to" only when the system granted it, else the refusal and its reason.
std::string PriorityLine(const char* Which, const char* Class, int Error) {
  if (Error == 0) return std::string(Which) + " Priority set to " + Class;
  std::string Line = std::string(Which) + " Priority " + Class + " refused by the system: " + std::strerror(Error);
  const std::string Hint = platform::PriorityRefusalHint(Error);
  if (!Hint.empty()) Line += " (" + Hint + ")";
  return Line;
}

void SetPriority(TStageHost& Observer, TbufType& Rec) {
  const char* Class = Rec.HighPriority ? "HIGH_PRIORITY_CLASS" : "NORMAL_PRIORITY_CLASS";
  const int ProcessError = Rec.HighPriority ? platform::SetProcessPriorityHigh() : platform::SetProcessPriorityNormal();
  Observer.AppendStatus(PriorityLine("Process", Class, ProcessError));
  const int ThreadError = Rec.HighPriority ? platform::SetThreadPriorityHigh() : platform::SetThreadPriorityNormal();
  Observer.AppendStatus(PriorityLine("Thread", Class, ThreadError));
  Rec.PriorityObtained = Rec.HighPriority && ProcessError == 0;
}

void RestoreNormalPriority() noexcept {
  platform::SetProcessPriorityNormal();
  platform::SetThreadPriorityNormal();
}

// Gives the record's three arrays back to the system, not just empties them.
void ReleaseArrays(TbufType& Rec) noexcept {
  std::vector<TTimedPass>().swap(Rec.Passes);
  std::vector<TTimedPass>().swap(Rec.SortedPasses);
  std::vector<uint32_t>().swap(Rec.Results);
}

// The run's end, whatever way it ends: the conditions given back, priority back to normal and the
// device's per-run state closed. An aborted run also leaves no half-filled passes behind for the
// chart or the logs.
class TRunEnd {
 public:
  TRunEnd(const TRunRequest& Request, TRunObserver& Observer, TbufType& Rec)
      : Request_(Request), Observer_(Observer), Rec_(Rec) {}
  ~TRunEnd() {
    if (Watched) PassWatch().End();
    if (PassesStarted) {
      if (Request_.Conditions != nullptr) Request_.Conditions->GiveBack();
      Observer_.PassesEnded();
    }
    RestoreNormalPriority();
    if (Request_.Device != nullptr) Request_.Device->RunEnded();
    if (std::uncaught_exceptions() > Unwinding_) ReleaseArrays(Rec_);
  }
  TRunEnd(const TRunEnd&) = delete;
  TRunEnd& operator=(const TRunEnd&) = delete;

  bool PassesStarted = false;  // the conditions were taken and are to be given back
  bool Watched = false;        // the pass watch follows this run's passes

 private:
  const TRunRequest& Request_;
  TRunObserver& Observer_;
  TbufType& Rec_;
  const int Unwinding_ = std::uncaught_exceptions();
};

// Sizes the record's arrays to N zeroed passes, every page touched before the first pass. Arrays
// with room for N passes are zeroed and kept, as their memory is already the process's where
// fresh memory costs a fault per page on its first touch; but arrays more than twice the size
// needed go back. Arrays that go back go first, so that memory is never held twice, and the
// memory test counts them as free.
void SizeArrays(TbufType& Rec, int32_t N) {
  const int64_t Old = static_cast<int64_t>(Rec.Passes.capacity() + Rec.SortedPasses.capacity()) *
                          static_cast<int64_t>(sizeof(TTimedPass)) +
                      static_cast<int64_t>(Rec.Results.capacity() * sizeof(uint32_t));
  CheckPassCount(N, Old);
  const std::size_t Count = static_cast<std::size_t>(N);
  auto Keep = [Count](std::size_t Capacity) { return Count <= Capacity && Capacity <= 2 * Count; };
  if (!Keep(Rec.Passes.capacity()) || !Keep(Rec.SortedPasses.capacity()) || !Keep(Rec.Results.capacity()))
    ReleaseArrays(Rec);
  Rec.Passes.clear();
  Rec.SortedPasses.clear();
  Rec.Results.clear();
  auto Size = [Count](auto& Array) {
    if (Array.capacity() < Count) {
      Array.reserve(Count);  // not touched yet
      platform::AdviseHugePages(Array.data(), Count * sizeof(Array[0]));
    }
    Array.resize(Count);
  };
  try {
    Size(Rec.Passes);
    Size(Rec.SortedPasses);
    Size(Rec.Results);
  } catch (const std::bad_alloc&) {
    ReleaseArrays(Rec);
    throw EVelmoraError("Out of memory: " + std::to_string(N) + " passes do not fit.");
  }
}

// What a stopped run says: how far it got.
std::string StoppedText(int64_t Done, int64_t Passes) {
  return "The run was stopped after " + std::to_string(Done) + " of " + std::to_string(Passes) + " passes.";
}

// The watch hears of each return: the counter reading at it (the probe's own end reading, or one of
// its own for a probe that failed before reading the counter), then the count of calls returned.
inline void Returned(TPassWatch& Watch, int64_t Calls, int64_t End) noexcept {
  Watch.LastReturn.store(End != 0 ? End : platform::ReadCounter(), std::memory_order_relaxed);
  Watch.Returned.store(Calls, std::memory_order_release);
}

// Passes that warm the call's path up before the timed ones: the probe alone, nothing kept.
void WarmupLoop(TProbeProc Probe, int32_t Count, int32_t Passes, const TStopFlag& Stop) {
  TPassWatch& Watch = PassWatch();
  for (int32_t I = 0; I < Count; ++I) {
    int64_t Start = 0, End = 0;
    Probe(Start, End);
    Returned(Watch, I + 1, End);
    if (Stop)
      throw EVelmoraError("The run was stopped during its warm-up, after " + std::to_string(I + 1) + " of " +
                          std::to_string(Count) + " warm-up passes and before the first of its " +
                          std::to_string(Passes) + " timed passes.");
  }
}

// What the warm-up and the timed loop need of the run, fixed before the first pass.
struct TLoopPlan {
  TProbeProc Probe = nullptr;
  int32_t Passes = 0;
  int32_t Warmup = 0;
  bool RandomDelays = false;
  bool Pump = false;
  int32_t ProgressEvery = 1;
  int64_t PumpInterval = 0;
  int64_t PerSecond = 0;
  TRunDevice* Device = nullptr;
};

// The timed loop. Everything per pass but the probe call lies outside the probe's two readings.
uint32_t TimedLoop(TRunObserver& Observer, const TLoopPlan& Plan, TTimedPass* const Passes, uint32_t* const Results,
                   int64_t RunStart) {
  const TProbeProc Probe = Plan.Probe;
  const int32_t N = Plan.Passes;
  const int64_t Warmup = Plan.Warmup;
  const int32_t ProgressEvery = Plan.ProgressEvery;
  const int64_t PumpInterval = Plan.PumpInterval;
  const double Scale = Plan.PerSecond > 0 ? 1000000.0 * (1.0 / static_cast<double>(Plan.PerSecond)) : 0.0;
  const double ProgressDivisor = N > 1 ? static_cast<double>(N - 1) : 0.0;
  const bool RandomDelays = Plan.RandomDelays;
  const bool Pump = Plan.Pump;
  const double TicksPerMs = static_cast<double>(Plan.PerSecond) / 1000.0;
  const TStopFlag& Stop = Observer.StopFlag();
  TPassWatch& Watch = PassWatch();
  uint32_t LastStatus = 0;
  int64_t LastPump = RunStart;
  int32_t ProgressCountdown = 1;  // reports at pass 0, then every ProgressEvery passes
  for (int32_t I = 0; I < N; ++I) {
    if (RandomDelays) {
      const int64_t Deadline =
          platform::ReadCounter() + static_cast<int64_t>(std::nearbyint(NextRandom() * TicksPerMs));
      while (platform::ReadCounter() <= Deadline) {
      }
    }
    int64_t Start = 0, End = 0;
    const uint32_t Status = Probe(Start, End);
    LastStatus = Status;
    Results[I] = Status;
    Passes[I].End = Scale * static_cast<double>(End - RunStart);
    Passes[I].Start = Scale * static_cast<double>(Start - RunStart);
    // After the pass is stored: whoever counts it as returned finds it complete.
    Returned(Watch, Warmup + I + 1, End);
    if (--ProgressCountdown == 0) {
      ProgressCountdown = ProgressEvery;
      Observer.ShowProgress(ProgressDivisor > 0 ? static_cast<double>(I) / ProgressDivisor : 1.0);
    }
    if (Pump) {
      const int64_t Now = platform::ReadCounter();
      if (Now - LastPump > PumpInterval) {
        Observer.ProcessMessages();
        LastPump += PumpInterval;
      }
    }
    // Set by the window's close (from any message processing, the serial wait's included) or by
    // an interrupt, which may come at any moment.
    if (Stop) throw EVelmoraError(StoppedText(I + 1, N));
  }
  return LastStatus;
}

// The options the run was made with, kept in the record for its figures and files.
void KeepRunOptions(const TRunOptions& Options, TbufType& Rec) {
  Rec.RandomDelays = Options.RandomDelays;
  Rec.ProcessMessages = Options.ProcessMessages;
  Rec.HighPriority = Options.HighPriority;
  Rec.PriorityObtained = false;
}

// What the thread went through between the readings before and after the timed passes.
TRunUsage UsageOver(int CpuFirst, const platform::TThreadUsage& Before, const platform::TThreadUsage& After) {
  TRunUsage Usage{true, CpuFirst, platform::CurrentCpu(), 0, 0, 0, false};
  if (Before.Known && After.Known)
    Usage = {true,
             CpuFirst,
             Usage.CpuLast,
             After.VoluntarySwitches - Before.VoluntarySwitches,
             After.InvoluntarySwitches - Before.InvoluntarySwitches,
             After.MinorFaults - Before.MinorFaults};
  // The system's count wraps at 2^32: the difference is taken in that width.
  if (Before.ProcessPageFaults && After.ProcessPageFaults)
    Usage.ProcessPageFaults = static_cast<uint32_t>(*After.ProcessPageFaults - *Before.ProcessPageFaults);
  return Usage;
}

// The warm-up and the timed passes, wherever they run: the device's run state started, what the
// thread went through measured around the timed ones.
TPassesDone TimedPasses(TRunObserver& Observer, const TLoopPlan& Plan, TTimedPass* Passes, uint32_t* Results) {
  // A warm-up starts the device's run state (the serial spacing runs on into the timed passes).
  if (Plan.Warmup > 0) {
    if (Plan.Device != nullptr) Plan.Device->RunStarting(platform::ReadCounter(), Observer);
    WarmupLoop(Plan.Probe, Plan.Warmup, Plan.Passes, Observer.StopFlag());
  }
  TPassesDone Done;
  const std::optional<double> LoadStart = platform::LoadAverage();
  const std::optional<int64_t> MigrationsBefore = platform::ThreadMigrations();
  const int CpuFirst = platform::CurrentCpu();
  const platform::TThreadUsage Before = platform::ReadThreadUsage();
  const int64_t RunStart = platform::ReadCounter();
  if (Plan.Warmup == 0 && Plan.Device != nullptr) Plan.Device->RunStarting(RunStart, Observer);
  Done.LastStatus = TimedLoop(Observer, Plan, Passes, Results, RunStart);
  Done.Done = Plan.Passes;
  Done.Usage = UsageOver(CpuFirst, Before, platform::ReadThreadUsage());
  const std::optional<int64_t> MigrationsAfter = platform::ThreadMigrations();
  if (MigrationsBefore && MigrationsAfter) Done.Usage.Migrations = *MigrationsAfter - *MigrationsBefore;
  Done.Usage.LoadStart = LoadStart;
  Done.Usage.LoadEnd = platform::LoadAverage();
  return Done;
}

// Keeps the passes that returned of a run that ended early.
void KeepReturned(TbufType& Rec, int32_t Done) {
  Rec.Passes.resize(static_cast<std::size_t>(Done));
  Rec.SortedPasses.resize(static_cast<std::size_t>(Done));
  Rec.Results.resize(static_cast<std::size_t>(Done));
}

// From the priority to the last timed pass; the priority, the conditions and the device's run state
// are given back however it ends.
TRunOutcome AcquirePasses(const TRunRequest& Request, TRunObserver& Observer, TbufType& Rec) {
  TLoopPlan Plan;
  Plan.Probe = Request.Probe;
  Plan.Passes = Request.Passes;
  Plan.PerSecond = Request.PerSecond;
  Plan.PumpInterval = Request.PerSecond / 10;
  Plan.Device = Request.Device;
  TRunEnd End(Request, Observer, Rec);
  SetPriority(Observer, Rec);
  Plan.ProgressEvery = ProgressStep(static_cast<double>(Request.Passes) - 1.0, Observer.ProgressWidth());
  Observer.AppendStatus(Rec.ProcessMessages ? "Message Queue PROCESSED in loop." : "Message Queue IGNORED in loop.");
  Observer.ShowStage("Acquiring...", 0x00FF00, 0.1f);
  Rec.Usage = {};
  Rec.EarlyEnd = {};
  Rec.StartedUnixMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  TRunOutcome Outcome;
  End.PassesStarted = true;
  if (Request.Conditions != nullptr) {
    Request.Conditions->Take(Rec);
    Outcome.Granted = Request.Conditions->Last();
  }
  Observer.PassesStarting(Rec, Outcome.Granted);
  Plan.Warmup = std::max(0, Request.Warmup);
  Plan.RandomDelays = Rec.RandomDelays;
  Plan.Pump = Rec.ProcessMessages;
  PassWatch().Begin(Rec.Name, Plan.Warmup, Request.Passes, platform::ReadCounter());
  End.Watched = true;
  const TPassesJob Job = [&Observer, &Plan](TTimedPass* Passes, uint32_t* Results) {
    return TimedPasses(Observer, Plan, Passes, Results);
  };
  const TPassesDone Done = Request.Runner != nullptr ? Request.Runner->Run(Rec, Job, Request.Device)
                                                     : Job(Rec.Passes.data(), Rec.Results.data());
  Rec.Usage = Done.Usage;
  if (Done.Done < Request.Passes) KeepReturned(Rec, Done.Done);
  Outcome.LastStatus = Done.LastStatus;
  return Outcome;
}

bool RunWithCount(TRunHost& Host, int Index, std::optional<int32_t> Passes) {
  Host.AppendResult(Host.LongTimeText());
  TRunRequest Request = Host.Request(Index);
  TRunWindow& Window = Host.Window();
  if (!Host.DeviceAvailable(Request.Name) || Request.Probe == nullptr) {
    Window.Beep();
    return false;
  }
  Window.SelectTab(Index);
  TbufType& Rec = Engine.BenchRecords.at(static_cast<std::size_t>(Index));
  Window.PaintBackground(Rec);
  try {
    Request.Passes = Passes ? *Passes : ParsePassCount(Host.PassCountText());
    ExecuteRun(Request, Rec, Host);
  } catch (...) {
    // A count refused too: the chart's background was painted over the last chart.
    Window.ChartStale();
    throw;
  }
  Window.ChartStale();
  Host.AppendResult(Host.LongTimeText() + " Ended");
  return true;
}

}  // namespace

TRunOutcome ExecuteRun(const TRunRequest& Request, TbufType& Rec, TRunObserver& Observer) {
  Rec.Name = Request.Name.substr(0, MaxNameLength);
  SizeArrays(Rec, Request.Passes);
  Observer.AppendResult(Rec.Name + " benchmark started, " + std::to_string(Request.Passes) + " passes");
  KeepRunOptions(Request.Options, Rec);
  const TRunOutcome Outcome = AcquirePasses(Request, Observer, Rec);
  if (Outcome.LastStatus != 0) Observer.AppendResult(StatusText(Outcome.LastStatus));
  ComputeStatistics(Observer, Rec, Request.PerSecond, Request.DecimalSeparator);
  return Outcome;
}

bool RunBenchmark(TRunHost& Host, int Index) { return RunWithCount(Host, Index, std::nullopt); }

bool RunBenchmark(TRunHost& Host, int Index, int32_t Passes) { return RunWithCount(Host, Index, Passes); }

TBlockRunner HostBlockRunner(TRunHost& Host) {
  TBlockRunner Runner;
  Runner.Name = [&Host](int Index) { return Host.ItemName(Index); };
  Runner.CanRun = [&Host](int Index) {
    const TRunRequest Request = Host.Request(Index);
    return Host.DeviceAvailable(Request.Name) && Request.Probe != nullptr;
  };
  Runner.Run = [&Host](int Index, int32_t Passes) { return RunBenchmark(Host, Index, Passes); };
  return Runner;
}

namespace {

// Holds the run buttons disabled and the run flag set for one handler, whatever way it ends.
class TRunScope {
 public:
  explicit TRunScope(TRunWindow& Window) : Window_(Window) {
    Engine.RunActive = true;
    Window_.FocusWindow();  // first: the button that holds the focus is still enabled
    Window_.SetRunButtonsEnabled(false);
    Window_.RunHandlerStarted();
  }
  ~TRunScope() {
    Engine.RunActive = false;
    Window_.SetRunButtonsEnabled(true);
    Window_.RunHandlerEnded();
  }
  TRunScope(const TRunScope&) = delete;
  TRunScope& operator=(const TRunScope&) = delete;

 private:
  TRunWindow& Window_;
};

bool Refused(TRunWindow& Window) {
  if (!Engine.RunActive && !Window.RenderActive()) return false;
  Window.Beep();
  return true;
}

}  // namespace

void BenchButtonClick(TRunHost& Host) {
  if (Refused(Host.Window())) return;
  TRunScope Scope(Host.Window());
  RunBenchmark(Host, Host.SelectedListIndex());
}

void BenchAllButtonClick(TRunHost& Host) {
  if (Refused(Host.Window())) return;
  TRunScope Scope(Host.Window());
  Engine.LastSweep.assign(static_cast<std::size_t>(Host.ItemCount()), TSweepStep::NotReached);
  for (int I = 0; I < Host.ItemCount(); ++I) {
    TSweepStep& Step = Engine.LastSweep[static_cast<std::size_t>(I)];
    Step = TSweepStep::Failed;  // stays so when the run's error ends the sweep
    Step = RunBenchmark(Host, I) ? TSweepStep::Ran : TSweepStep::Refused;
  }
}

void ButtonRunThisOneClick(TRunHost& Host) {
  TRunWindow& Window = Host.Window();
  if (Refused(Window)) return;
  Window.SetHighContrastVisible(false);
  struct TShowAgain {
    TRunWindow& W;
    ~TShowAgain() { W.SetHighContrastVisible(true); }
  } ShowAgain{Window};
  TRunScope Scope(Window);
  RunBenchmark(Host, Window.SelectedTabIndex());
}

bool RunAsHandler(TRunWindow& Window, const std::function<void()>& Body) {
  if (Refused(Window)) return false;
  TRunScope Scope(Window);
  Body();
  return true;
}
