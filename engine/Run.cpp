#include "Run.h"

#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "FloatText.h"
#include "Statistics.h"
#include "platform/Counter.h"
#include "platform/Memory.h"
#include "platform/Priority.h"
#include "platform/Usage.h"

TEngineState Engine;

void CalibrateCounter() {
  Engine.PerfFrequency = platform::CounterFrequency;
  Engine.TickSeconds = 1.0 / static_cast<double>(Engine.PerfFrequency);
}

double NextRandom() noexcept {
  Engine.RandomState = Engine.RandomState * 134775813u + 1u;
  return static_cast<double>(Engine.RandomState) / 4294967296.0;
}

uint32_t RandomInt(uint32_t Range) noexcept {
  Engine.RandomState = Engine.RandomState * 134775813u + 1u;
  return static_cast<uint32_t>((static_cast<uint64_t>(Engine.RandomState) * Range) >> 32);
}

int32_t ProgressStep(double Count, int Width) noexcept {
  if (Width <= 0) return Count >= 1.0 && Count < static_cast<double>(INT32_MAX) ? static_cast<int32_t>(Count) : INT32_MAX;
  const double Step = std::nearbyint(Count / Width);
  if (!(Step >= 1.0)) return 1;
  return Step >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(Step);
}

int32_t ParsePassCount(const std::string& Text) {
  std::size_t I = 0;
  while (I < Text.size() && Text[I] == ' ') ++I;
  bool Negative = false;
  if (I < Text.size() && (Text[I] == '+' || Text[I] == '-')) Negative = Text[I++] == '-';
  const std::size_t FirstDigit = I;
  int64_t Value = 0;
  for (; I < Text.size() && std::isdigit(static_cast<unsigned char>(Text[I])); ++I) {
    Value = Value * 10 + (Text[I] - '0');
    if (Value > static_cast<int64_t>(INT32_MAX) + 1) break;
  }
  if (I == FirstDigit || I != Text.size() || (Negative ? -Value < INT32_MIN : Value > INT32_MAX))
    throw EVelmoraError("'" + Text + "' is not a valid integer value");
  return static_cast<int32_t>(Negative ? -Value : Value);
}

void CheckPassCount(int32_t N, int64_t ReleasableBytes) {
  if (N < 0)
    throw EVelmoraError("The pass count " + std::to_string(N) + " is negative: enter 0 or more passes.");
  const int64_t Needed = PassArrayBytes(N);
  const int64_t Available = platform::AvailableMemoryBytes();
  if (Available >= 0 && Needed > Available + ReleasableBytes) {
    constexpr int64_t Mb = 1024 * 1024;
    throw EVelmoraError("Not enough memory for " + std::to_string(N) + " passes: they need " +
                        std::to_string(Needed / Mb) + " MB and " + std::to_string((Available + ReleasableBytes) / Mb) +
                        " MB are available.");
  }
}

namespace {

// Only the status text is shown: the design reports the final pass's status as unsigned.
std::string StatusText(uint32_t Status) { return "Error " + std::to_string(Status); }

void SetPriority(TRunHost& Host, bool High) {
  if (High) {
    platform::SetProcessPriorityHigh();
    Host.AppendStatus("Process Priority set to HIGH_PRIORITY_CLASS");
    platform::SetThreadPriorityHigh();
    Host.AppendStatus("Thread Priority set to HIGH_PRIORITY_CLASS");
  } else {
    platform::SetProcessPriorityNormal();
    Host.AppendStatus("Process Priority set to NORMAL_PRIORITY_CLASS");
    platform::SetThreadPriorityNormal();
    Host.AppendStatus("Thread Priority set to NORMAL_PRIORITY_CLASS");
  }
}

void RestoreNormalPriority() noexcept {
  platform::SetProcessPriorityNormal();
  platform::SetThreadPriorityNormal();
}

// Gives the record's three arrays back to the system, not just empties them.
void ReleaseArrays(TbufType& Rec) {
  std::vector<TTimedPass>().swap(Rec.Passes);
  std::vector<TTimedPass>().swap(Rec.SortedPasses);
  std::vector<uint32_t>().swap(Rec.Results);
}

// Replaces the record's arrays with N zeroed passes. The old arrays go first, so a re-run of
// the same benchmark does not need both at once; the memory test counts them as free.
void SizeArrays(TbufType& Rec, int32_t N) {
  const int64_t Old = static_cast<int64_t>(Rec.Passes.capacity() + Rec.SortedPasses.capacity()) *
                          static_cast<int64_t>(sizeof(TTimedPass)) +
                      static_cast<int64_t>(Rec.Results.capacity() * sizeof(uint32_t));
  CheckPassCount(N, Old);
  ReleaseArrays(Rec);
  try {
    Rec.Passes.resize(static_cast<std::size_t>(N));
    Rec.SortedPasses.resize(static_cast<std::size_t>(N));
    Rec.Results.resize(static_cast<std::size_t>(N));
  } catch (const std::bad_alloc&) {
    ReleaseArrays(Rec);
    throw EVelmoraError("Out of memory: " + std::to_string(N) + " passes do not fit.");
  }
}

// The timed loop. Everything per pass but the probe call lies outside the probe's two readings.
uint32_t TimedLoop(TRunHost& Host, TbufType& Rec, TProbeProc Probe, int64_t RunStart, int32_t ProgressEvery,
                   int64_t PumpInterval) {
  const int32_t N = static_cast<int32_t>(Rec.Passes.size());
  const double Scale = 1000000.0 * Engine.TickSeconds;
  const double ProgressDivisor = N > 1 ? static_cast<double>(N - 1) : 0.0;
  const bool RandomDelays = Rec.RandomDelays;
  const bool Pump = Rec.ProcessMessages;
  const double TicksPerMs = static_cast<double>(Engine.PerfFrequency) / 1000.0;
  TTimedPass* const Passes = Rec.Passes.data();
  uint32_t* const Results = Rec.Results.data();
  uint32_t LastStatus = 0;
  int64_t LastPump = RunStart;
  int32_t ProgressCountdown = 1;  // reports at pass 0, then every ProgressEvery passes
  for (int32_t I = 0; I < N; ++I) {
    if (RandomDelays) {
      const int64_t Deadline = platform::ReadCounter() + static_cast<int64_t>(std::nearbyint(NextRandom() * TicksPerMs));
      while (platform::ReadCounter() <= Deadline) {
      }
    }
    int64_t Start = 0, End = 0;
    const uint32_t Status = Probe(Start, End);
    LastStatus = Status;
    Results[I] = Status;
    Passes[I].End = Scale * static_cast<double>(End - RunStart);
    Passes[I].Start = Scale * static_cast<double>(Start - RunStart);
    if (--ProgressCountdown == 0) {
      ProgressCountdown = ProgressEvery;
      Host.ShowProgress(ProgressDivisor > 0 ? static_cast<double>(I) / ProgressDivisor : 1.0);
    }
    if (Pump) {
      const int64_t Now = platform::ReadCounter();
      if (Now - LastPump > PumpInterval) {
        Host.ProcessMessages();
        LastPump += PumpInterval;
      }
    }
    // Set by the window's close (from any message processing, the serial wait's included).
    if (Engine.StopRequested) throw EVelmoraError("The run was stopped: the window is closing.");
  }
  return LastStatus;
}

}  // namespace

void RunBenchmark(TRunHost& Host, int Index) {
  Host.AppendResult(Host.LongTimeText());
  const std::string Name = Host.ItemName(Index);
  const TProbeProc Probe = Host.ItemProbe(Index);
  if (!Host.DeviceAvailable(Name) || Probe == nullptr) {
    Host.Beep();
    return;
  }
  Host.SelectTab(Index);
  TbufType& Rec = Engine.BenchRecords.at(static_cast<std::size_t>(Index));
  Host.PaintBackground(Rec);
  Rec.Name = Name.substr(0, MaxNameLength);
  int32_t N = 0;
  try {
    N = ParsePassCount(Host.PassCountText());
    SizeArrays(Rec, N);
  } catch (...) {
    Host.ChartStale();  // the background was painted over the last chart: draw it again
    throw;
  }
  Host.AppendResult(Rec.Name + " benchmark started, " + std::to_string(N) + " passes");
  const int64_t PumpInterval = Engine.PerfFrequency / 10;
  Rec.RandomDelays = Host.RandomDelaysChecked();
  Rec.ProcessMessages = Host.MessageChecked();
  Rec.HighPriority = Host.HighPriorityChecked();

  uint32_t LastStatus = 0;
  try {
    SetPriority(Host, Rec.HighPriority);
    const int32_t ProgressEvery = ProgressStep(static_cast<double>(N) - 1.0, Host.ProgressWidth());
    Host.AppendStatus(Rec.ProcessMessages ? "Message Queue PROCESSED in loop." : "Message Queue IGNORED in loop.");
    Host.ShowStage("Acquiring...", 0x00FF00, 0.1f);
    Rec.Usage = {};
    Rec.StartedUnixMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const int CpuFirst = platform::CurrentCpu();
    const platform::TThreadUsage Before = platform::ReadThreadUsage();
    const int64_t RunStart = platform::ReadCounter();
    Host.RunStarting(RunStart);
    LastStatus = TimedLoop(Host, Rec, Probe, RunStart, ProgressEvery, PumpInterval);
    const platform::TThreadUsage After = platform::ReadThreadUsage();
    Rec.Usage = {true, CpuFirst, platform::CurrentCpu(), After.VoluntarySwitches - Before.VoluntarySwitches,
                 After.InvoluntarySwitches - Before.InvoluntarySwitches, After.MinorFaults - Before.MinorFaults};
  } catch (...) {
    // An aborted run leaves no half-filled passes behind for the chart or the logs.
    RestoreNormalPriority();
    Host.RunEnded();
    ReleaseArrays(Rec);
    Host.ChartStale();
    throw;
  }
  RestoreNormalPriority();
  Host.RunEnded();
  if (LastStatus != 0) Host.AppendResult(StatusText(LastStatus));
  ComputeStatistics(Host, Rec);
  Host.ChartStale();
  Host.AppendResult(Host.LongTimeText() + " Ended");
}

namespace {

// Holds the run buttons disabled and the run flag set for one handler, whatever way it ends.
class TRunScope {
 public:
  explicit TRunScope(TRunHost& Host) : Host_(Host) {
    Engine.RunActive = true;
    Host_.SetRunButtonsEnabled(false);
    Host_.FocusWindow();
  }
  ~TRunScope() {
    Engine.RunActive = false;
    Host_.SetRunButtonsEnabled(true);
  }
  TRunScope(const TRunScope&) = delete;
  TRunScope& operator=(const TRunScope&) = delete;

 private:
  TRunHost& Host_;
};

bool Refused(TRunHost& Host) {
  if (!Engine.RunActive && !Host.RenderActive()) return false;
  Host.Beep();
  return true;
}

}  // namespace

void BenchButtonClick(TRunHost& Host) {
  if (Refused(Host)) return;
  TRunScope Scope(Host);
  RunBenchmark(Host, Host.SelectedListIndex());
}

void BenchAllButtonClick(TRunHost& Host) {
  if (Refused(Host)) return;
  TRunScope Scope(Host);
  for (int I = 0; I < Host.ItemCount(); ++I) RunBenchmark(Host, I);
}

void ButtonRunThisOneClick(TRunHost& Host) {
  if (Refused(Host)) return;
  Host.SetHighContrastVisible(false);
  struct TShowAgain {
    TRunHost& H;
    ~TShowAgain() { H.SetHighContrastVisible(true); }
  } ShowAgain{Host};
  TRunScope Scope(Host);
  RunBenchmark(Host, Host.SelectedTabIndex());
}
