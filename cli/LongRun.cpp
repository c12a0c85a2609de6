/*
 * Carries out velmora-run's long run of one benchmark. It checks the device and the output paths
 * and reads a baseline. It then runs the passes under the conditions asked for, sending each
 * interval to the log and to standard error. Finally it writes the files and judges the run
 * against the baseline. RunLongCommand drives every step; TLongConditions and the local
 * TDevicesRun hold the priority, the conditions and the devices' run state only around RunLong,
 * and give them back as its try block is left. The interval log is opened before the run and
 * closed after it, and the JSON, CSV and summary files are written together once the outcome is
 * known.
 */
#include "LongRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ExitStatus.h"
#include "LongRunTable.h"
#include "devices/Devices.h"
#include "devices/LibraryFiles.h"
#include "devices/Probes.h"
#include "engine/Conditions.h"
#include "engine/Engine.h"
#include "engine/PassWatch.h"
#include "engine/TickText.h"
#include "engine/files/ExportSetup.h"
#include "engine/files/FileSet.h"
#include "engine/long/IntervalLog.h"
#include "engine/long/LongBaseline.h"
#include "engine/long/LongRunCsv.h"
#include "engine/long/LongRunJson.h"
#include "engine/long/LongRunMarkdown.h"
#include "engine/stats/RunSummary.h"
#include "platform/Counter.h"
#include "platform/Priority.h"
#include "platform/SystemInfo.h"

namespace {

// Prints the text as a velmora-run message on standard error and hands Status back, so a caller
// can say something and return in one step.
int LongSay(int Status, const std::string& Text) {
  std::fprintf(stderr, "velmora-run: %s\n", Text.c_str());
  std::fflush(stderr);
  return Status;
}

// Wall-clock microseconds since the Unix epoch, used as the interval log's base time; the counter
// gives only ticks.
int64_t LongUnixUsNow() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Rounds seconds to whole counter ticks: at 10 MHz, 0.25 s gives 2,500,000 ticks.
int64_t TicksOfSeconds(double Seconds) {
  return static_cast<int64_t>(std::nearbyint(Seconds * static_cast<double>(platform::CounterFrequency)));
}

// Each interval into the log as it ends, flushed, and a line for the user.
class TLongRunObserver : public TLongObserver {
 public:
  // Log is null when no --hlog was given; then only the user's line is written.
  TLongRunObserver(std::FILE* Log, int64_t LogBaseUs, bool Quiet) : Log_(Log), LogBaseUs_(LogBaseUs), Quiet_(Quiet) {}
  void IntervalEnded(const TIntervalSummary& S, const TTickHistogram& Durations,
                     const TPacedHistograms* Paced) override {
    if (Log_ != nullptr) {
      const std::string Lines = IntervalLogLines(S, Durations, Paced, platform::CounterFrequency, LogBaseUs_);
      // A failed write or flush is only remembered, so the run goes on; the user is told once the
      // run is over.
      if (std::fputs(Lines.c_str(), Log_) < 0 || std::fflush(Log_) != 0) LogFailed = true;
    }
    if (Quiet_) return;
    const int64_t Rate = platform::CounterFrequency;
    std::string Line = "velmora-run: interval " + std::to_string(S.Index + 1) + ": " +
                       GroupedCount(static_cast<int64_t>(S.Count)) + " passes";
    if (S.Failed > 0) Line += ", " + GroupedCount(static_cast<int64_t>(S.Failed)) + " failed";
    // Percentiles are printed only when the interval had passes.
    if (S.Count > 0)
      Line += ", p50 " + TickText(S.P50, Rate, Microseconds, 3, Engine.DecimalSeparator) + " µs, p99 " +
              TickText(S.P99, Rate, Microseconds, 3, Engine.DecimalSeparator) + " µs, max " +
              TickText(S.Max, Rate, Microseconds, 3, Engine.DecimalSeparator) + " µs";
    // Deadline misses are reported only for a paced run, which is the only kind that passes paced
    // histograms.
    if (Paced != nullptr) Line += ", " + GroupedCount(static_cast<int64_t>(S.Misses)) + " deadline misses";
    std::fprintf(stderr, "%s\n", Line.c_str());
    std::fflush(stderr);
  }
  bool LogFailed = false;

 private:
  std::FILE* Log_;
  int64_t LogBaseUs_;
  bool Quiet_;
};

// The conditions and the priority held around the passes, given back however they end.
class TLongConditions {
 public:
  // Priority is raised before the conditions are taken; the destructor gives them back in the
  // opposite order.
  explicit TLongConditions(const TCliOptions& Options) : High_(Options.HighPriority) {
    Conditions_.Cpu = Options.Cpu;
    Conditions_.Fifo = Options.Fifo;
    Conditions_.Mlock = Options.Mlock;
    // Refusals and warnings are said rather than thrown, so the run goes on without whatever was
    // refused.
    Conditions_.Refused = [](const std::string& Line) { LongSay(ExitMeasured, Line); };
    Conditions_.Warned = [](const std::string& Line) { LongSay(ExitMeasured, Line); };
    if (High_) {
      const int Process = platform::SetProcessPriorityHigh();
      const int Thread = platform::SetThreadPriorityHigh();
      // Obtained reflects the process's priority only, but a refusal of either the process or the
      // thread priority is said.
      Obtained_ = Process == 0;
      if (Process != 0 || Thread != 0)
        LongSay(ExitMeasured, std::string("high priority refused by the system: ") +
                                  platform::PriorityRefusalHint(Process != 0 ? Process : Thread));
    }
    // A long run keeps histograms, not arrays of passes: there are none to lock beside the process's
    // memory (which Linux locks whole, and Windows not at all).
    static const TbufType NoArrays;
    Conditions_.Take(NoArrays);
  }
  ~TLongConditions() {
    Conditions_.GiveBack();
    if (High_) {
      platform::SetProcessPriorityNormal();
      platform::SetThreadPriorityNormal();
    }
  }
  TLongConditions(const TLongConditions&) = delete;
  TLongConditions& operator=(const TLongConditions&) = delete;
  const TRunConditions& Taken() const { return Conditions_.Last(); }
  bool Obtained() const { return Obtained_; }

 private:
  TConditions Conditions_;
  bool High_ = false;
  bool Obtained_ = false;
};

// The files asked for, all or none; "-" goes to standard output. Each is written in pieces.
using TLongFileContent = std::function<void(const std::function<void(std::string_view)>&)>;
// Empty paths are skipped. Content for "-" is written at once, in order, to standard output. The
// other files are handed together to WriteFilesTogether, and only their paths are returned, for
// the "wrote" lines.
std::vector<std::string> WriteLongFiles(const std::vector<std::pair<std::string, TLongFileContent>>& Asked) {
  std::vector<TFileToWrite> Files;
  std::vector<std::string> Written;
  for (const auto& [Path, Content] : Asked) {
    if (Path.empty()) continue;
    if (Path == "-") {
      Content([](std::string_view Piece) { std::fwrite(Piece.data(), 1, Piece.size(), stdout); });
      std::fflush(stdout);
      continue;
    }
    Files.push_back({Path, Content});
    Written.push_back(Path);
  }
  WriteFilesTogether(Files);
  return Written;
}

// The run against its baseline: the differences in how both were measured, and the percentiles
// where nothing forbids comparing them.
TLongComparison CompareWithBaseline(const TCliOptions& Options, const TLongOutcome& O, const TLongRunFacts& F,
                                    const TLongBaseline& B) {
  TMeasureSetup Now;
  Now.Benchmark = F.Benchmark;
  Now.ClockSource = F.Clock.Source;
  Now.TicksPerSecond = F.TicksPerSecond;
  Now.Machine = F.Machine;
  Now.CpuModel = F.System.CpuModel;
  Now.HighPriorityRequested = F.HighPriorityRequested;
  Now.HighPriorityObtained = F.HighPriorityObtained;
  Now.Conditions = F.Conditions;
  TLongComparison C;
  C.Source = B.Source;
  C.Started = B.Started;
  // A paced run gives its period in nanoseconds; a soak run passes 0.
  const int64_t PeriodNs = F.Paced() ? WholeUnits(F.PeriodTicks, F.TicksPerSecond, Nanoseconds) : 0;
  C.Differences = LongDifferences(Now, F.Paced() ? "paced" : "soak", PeriodNs, B);
  // Percentiles are compared only when the setups match or --allow-different is given, and only
  // when the run kept durations; otherwise Changes stays empty and a gate cannot judge.
  if ((C.Differences.empty() || Options.AllowDifferent) && O.Durations.Count() > 0)
    C.Changes = CompareLongRuns(O.Durations, B.Durations);
  return C;
}

// What the comparison says, and the gate's exit status.
int Judge(const TCliOptions& Options, const std::optional<TGate>& Gate, const TLongComparison& C) {
  const int64_t Rate = platform::CounterFrequency;
  const char Sep = Engine.DecimalSeparator;
  // Every difference is said before anything is decided, so the user sees them even when the
  // comparison is refused.
  for (const TSetupDifference& D : C.Differences)
    LongSay(ExitMeasured, "measured differently: " + D.What + " " + D.Now + " here, " + D.Then + " in " + C.Source);
  // Differences without --allow-different end the comparison with ExitCouldNotRun, before any gate
  // is looked at.
  if (!C.Differences.empty() && !Options.AllowDifferent)
    return LongSay(ExitCouldNotRun, "not compared with " + C.Source +
                                        ": the two runs were measured differently (--allow-different compares them)");
  if (!Options.Quiet)
    for (const TLongChange& Change : C.Changes)
      LongSay(ExitMeasured, "p" + PercentileKey(Change.Hundredths) + " " +
                                TickText(Change.Now, Rate, Microseconds, 3, Sep) + " µs against " +
                                TickText(Change.Then, Rate, Microseconds, 3, Sep) + " µs in " + C.Source + ": " +
                                Change.Verdict);
  if (!Gate) return ExitMeasured;
  // The gate's index gives its percentile in hundredths, and the first change at that percentile
  // decides.
  const int32_t Hundredths = SummaryPercentiles[Gate->Percentile];
  for (const TLongChange& Change : C.Changes) {
    if (Change.Hundredths != Hundredths) continue;
    // This is the same rule as the window run's gate: with MinChange 0.05, a slower ratio of 1.06
    // trips and 1.04 passes.
    if (Change.Verdict == "slower" && Change.Ratio - 1.0 >= Gate->MinChange)
      return LongSay(ExitSlower, "--fail-if-slower " + Gate->Text + ": tripped.");
    LongSay(ExitMeasured, "--fail-if-slower " + Gate->Text + ": passed.");
    return ExitMeasured;
  }
  // No change at the gate's percentile, including an empty comparison, means the gate cannot
  // judge.
  return LongSay(ExitCouldNotRun, "--fail-if-slower " + Gate->Text +
                                      ": cannot judge (a long run judges p50 to p99.99 against its baseline).");
}

}  // namespace

int RunLongCommand(const TCliOptions& Options, int Index, const TDeviceSetup& Setup, std::vector<TOutputFile> Outputs,
                   const std::optional<TGate>& Gate) {
  const TRegistration& Benchmark = Registrations.at(static_cast<std::size_t>(Index));
  // A benchmark whose device is missing stops before any file or baseline is touched.
  if (const std::string Missing = MissingDeviceText(Benchmark.Name, Setup); !Missing.empty())
    return LongSay(ExitCouldNotRun, std::string(Benchmark.Name) + " cannot run here: it " + Missing + ".");
  // The interval log joins the outputs so that it is checked with them for a shared path and for
  // being writable.
  if (!Options.Hlog.empty()) Outputs.push_back({"--hlog", Options.Hlog});
  // Two outputs on one path is a usage error; a path that is not a file, or cannot be written,
  // means the run cannot go.
  if (const std::string Shared = SharedFileProblem(Outputs); !Shared.empty()) return LongSay(ExitBadUsage, Shared);
  if (const std::string NotAFile = NotAFileProblem(Outputs); !NotAFile.empty())
    return LongSay(ExitCouldNotRun, NotAFile + ".");
  std::vector<std::string> Paths;
  for (const TOutputFile& File : Outputs) Paths.push_back(File.Path);
  if (const std::string Unwritable = OutputProblem(Paths, {}); !Unwritable.empty())
    return LongSay(ExitCouldNotRun, Unwritable + ".");

  std::optional<TLongBaseline> Baseline;
  try {
    // Any exception from ReadLongBaseline becomes ExitCouldNotRun with its text.
    if (!Options.Baseline.empty()) Baseline = ReadLongBaseline(Options.Baseline);
  } catch (const std::exception& E) {
    return LongSay(ExitCouldNotRun, E.what());
  }
  // A gate needs a baseline, and this is checked before the run, so no time is spent on a run that
  // could not be judged.
  if (Gate && !Baseline)
    return LongSay(ExitCouldNotRun,
                   "--fail-if-slower " + Gate->Text + " cannot judge: there is nothing to compare with (--baseline).");

  TLongRequest Request;
  Request.Name = Benchmark.Name;
  Request.Probe = Benchmark.Probe;
  Request.TicksPerSecond = platform::CounterFrequency;
  // Duration must hold a value here, as it is dereferenced without a check.
  Request.DurationTicks = TicksOfSeconds(*Options.Duration);
  // Interval and period are at least one tick, so a very small value never yields a zero-length
  // interval or period.
  Request.IntervalTicks = std::max<int64_t>(1, TicksOfSeconds(Options.Interval));
  Request.PeriodTicks = Options.Period ? std::max<int64_t>(1, TicksOfSeconds(*Options.Period)) : 0;
  Request.Warmup = Options.Warmup;
  Request.Worst = Options.Worst;
  Request.Stop = &Engine.StopRequested;

  std::FILE* Log = nullptr;
  // The base time is taken once and shared by the log's header and every interval's lines.
  const int64_t LogBaseUs = LongUnixUsNow();
  if (!Options.Hlog.empty()) {
    Log = std::fopen(Options.Hlog.c_str(), "wb");
    if (Log == nullptr) return LongSay(ExitCouldNotRun, "Cannot write the interval log \"" + Options.Hlog + "\".");
    std::fputs(IntervalLogHeader(Request.Name, Request.TicksPerSecond, LogBaseUs).c_str(), Log);
    std::fflush(Log);
  }
  TLongRunObserver Observer(Log, LogBaseUs, Options.Quiet);
  if (!Options.Quiet)
    LongSay(ExitMeasured, std::string(Benchmark.Name) + " long run started" +
                              (Request.PeriodTicks > 0 ? ", paced" : ", back to back") + ", for " +
                              TickText(Request.DurationTicks, Request.TicksPerSecond, 1, 3, Engine.DecimalSeparator) +
                              " s or until Ctrl-C");
  TLongOutcome Outcome;
  TLongRunFacts Facts;
  try {
    // Held and DevicesRun are destroyed as the try block is left, even when RunLong throws.
    // DevicesRun, declared last, gives back the devices' run state before the conditions and the
    // priority are given back.
    const TLongConditions Held(Options);
    Facts.Conditions = Held.Taken();
    Facts.HighPriorityRequested = Options.HighPriority;
    Facts.HighPriorityObtained = Held.Obtained();
    struct TDevicesRun {
      TDevicesRun() { DevicesRunStarting(platform::ReadCounter()); }
      ~TDevicesRun() { DevicesRunEnded(); }
      TDevicesRun(const TDevicesRun&) = delete;
      TDevicesRun& operator=(const TDevicesRun&) = delete;
    } const DevicesRun;
    Outcome = RunLong(Request, Observer);
  } catch (const std::exception& E) {
    // The log is closed on failure too, and no result files are written.
    if (Log != nullptr) std::fclose(Log);
    return LongSay(ExitCouldNotRun, E.what());
  }
  // A failing close also counts as a log that was not written whole.
  if (Log != nullptr && std::fclose(Log) != 0) Observer.LogFailed = true;
  if (Observer.LogFailed)
    LongSay(ExitMeasured, "the interval log \"" + Options.Hlog + "\" could not be written whole.");

  Facts.Benchmark = Request.Name;
  Facts.TicksPerSecond = Request.TicksPerSecond;
  Facts.DurationSeconds = *Options.Duration;
  Facts.IntervalSeconds = Options.Interval;
  Facts.PeriodTicks = Request.PeriodTicks;
  Facts.Warmup = Options.Warmup;
  // The clock and system facts are read after the run; they go into the files and into the
  // comparison.
  Facts.Clock = platform::MeasureClock();
  Facts.System = platform::ReadSystemInfo();
  Facts.Machine = MachineName(Facts.System);
  Facts.Library = DeviceLibraryFile(DeviceOf(Request.Name));
  std::optional<TLongComparison> Comparison;
  // The comparison needs both Outcome and Facts to be complete, so it comes after them.
  if (Baseline) Comparison = CompareWithBaseline(Options, Outcome, Facts, *Baseline);
  std::vector<std::string> Written;
  try {
    const TLongComparison* Compared = Comparison ? &*Comparison : nullptr;
    const char Sep = Engine.DecimalSeparator;
    // Each file's content is a writer that takes a piece sink; WriteLongFiles chooses whether that
    // sink is standard output or a file.
    Written = WriteLongFiles({{Options.Json, [&](const auto& Out) { WriteLongRunJson(Outcome, Facts, Compared, Out); }},
                              {Options.Csv, [&](const auto& Out) { WriteLongRunCsv(Outcome, Facts, Out); }},
                              {Options.Summary, [&](const auto& Out) { Out(LongRunMarkdown(Outcome, Facts, Sep)); }}});
  } catch (const std::exception& E) {
    return LongSay(ExitCouldNotRun, E.what());
  }
  if (!Options.Quiet) {
    // When the JSON or CSV goes to standard output, the table goes to standard error so that it
    // does not mix into that data.
    FILE* Out = Options.Json == "-" || Options.Csv == "-" ? stderr : stdout;
    std::fputs(LongRunTable(Outcome, Facts, Engine.DecimalSeparator).c_str(), Out);
    std::fflush(Out);
    for (const std::string& Path : Written) LongSay(ExitMeasured, "wrote " + Path);
    if (!Options.Hlog.empty()) LongSay(ExitMeasured, "wrote " + Options.Hlog);
  }
  // An interrupted run exits with 130 once its files are written, without judging the baseline.
  if (Outcome.Interrupted) return LongSay(ExitInterrupted, "interrupted: the long run's files were written.");
  // Without a baseline there is nothing to judge, and the run exits as measured.
  return Comparison ? Judge(Options, Gate, *Comparison) : ExitMeasured;
}
