#include "CommandLine.h"

#include <climits>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>

#include "BenchmarkNames.h"
#include "DeviceSetup.h"
#include "ExitStatus.h"
#include "Gate.h"
#include "Measurement.h"
#include "Outputs.h"
#include "ResultTable.h"
#include "TerminalHost.h"
#include "Verdict.h"
#include "devices/Devices.h"
#include "devices/Libraries.h"
#include "devices/Probes.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/files/ExportReader.h"
#include "engine/FloatText.h"
#include "engine/PassCount.h"
#include "engine/stats/RunSummary.h"
#include "platform/DecimalSeparator.h"
#include "platform/Interrupt.h"
#include "platform/Terminal.h"

namespace {

int Say(int Status, const std::string& Text) {
  std::fprintf(stderr, "velmora-run: %s\n", Text.c_str());
  return Status;
}

std::vector<std::string> CatalogueNames() {
  std::vector<std::string> Names;
  for (const TRegistration& R : Registrations) Names.emplace_back(R.Name);
  return Names;
}

// The benchmark a baseline is compared with: the one of its name, or the only one that ran.
const TBenchmarkResult* ComparedWith(const TMeasurement& M, const TBaseline& Baseline) {
  for (const TBenchmarkResult& R : M.Results)
    if (ComparableName(R.PooledSummary.Name) == ComparableName(Baseline.Summary.Name)) return &R;
  return M.Results.size() == 1 ? &M.Results.front() : nullptr;
}

// The gate's exit status, with what it found said on standard error.
int Gate(const TGate& Gate, const TBenchmarkResult* Compared, const TBaseline& Baseline) {
  const std::string What = "--fail-if-slower " + Gate.Text;
  if (Compared == nullptr)
    return Say(ExitCouldNotRun,
               What + " cannot judge: no benchmark that ran is the baseline's " + Baseline.Summary.Name + ".");
  const TJudgement J = JudgePercentile(*Compared, Baseline, Gate.Percentile);
  const std::string Nothing = NothingToJudge(*Compared, Baseline);
  const std::string Of = " of " + Compared->PooledSummary.Name + ": ";
  const std::string Key = "p" + PercentileKey(SummaryPercentiles[Gate.Percentile]);
  switch (GateOutcome(Gate, J, Nothing)) {
    case TGateOutcome::CannotJudge:
      return Say(ExitCouldNotRun,
                 What + " cannot judge " + Key + Of + (Nothing.empty() ? VerdictText(J) : Nothing) + ".");
    case TGateOutcome::Tripped:
      return Say(ExitSlower, What + ": " + Key + Of + "slower by " + FixedText(J.Change * 100.0, 1, '.') +
                                 " % (p = " + FixedText(J.P, 4, '.') + "): the gate trips.");
    case TGateOutcome::Passed:
      break;
  }
  Say(ExitMeasured, What + ": " + Key + Of + VerdictText(J) + " (" + FixedText(J.Change * 100.0, 1, '.') +
                        " %, p = " + FixedText(J.P, 4, '.') + "): the gate passes.");
  return ExitMeasured;
}

void PrintTables(const TCliOptions& Options, const TMeasurement& M, const TBenchmarkResult* Compared,
                 const TBaseline* Baseline) {
  if (Options.Quiet) return;
  // Standard output carries an export written to it; the table then goes to standard error.
  FILE* Out = Options.Json == "-" || Options.Csv == "-" ? stderr : stdout;
  std::string Text;
  for (const TBenchmarkResult& R : M.Results)
    Text += ResultTable(R, Compared == &R ? Baseline : nullptr, Engine.DecimalSeparator) + "\n";
  for (const TSweepExport::TLeftOut& L : M.LeftOut) Text += L.Benchmark + ": left out, " + L.Reason + "\n";
  std::fputs(Text.c_str(), Out);
  std::fflush(Out);
}

// The engine as the window's start leaves it, with an interrupt that asks the run to stop.
void StartEngine() {
  CalibrateCounter();
  Engine.DecimalSeparator = platform::UserDecimalSeparator();
  Engine.BenchRecords.assign(Registrations.size(), TbufType{});
  platform::OnInterrupt([]() noexcept { Engine.StopRequested = true; });
}

// The devices as the options set them up. A port that does not open is said, and the run goes on
// without it.
TDeviceSetup SetUpAskedDevices(const TCliOptions& Options) {
  const TDeviceSetup Setup{Options.Ethernet, Options.SerialPort, Options.BaudIndex};
  Devices.XmitBinary = [Mode = Options.SerialMode] { return Mode == 0; };
  TSerialLink* Link = nullptr;
  const std::string PortProblem = SetUpDevices(Setup, Link);
  if (!PortProblem.empty()) Say(ExitMeasured, PortProblem + ".");
  if (!Libraries.Refusals.empty()) std::fprintf(stderr, "velmora-run: %s", Libraries.Refusals.c_str());
  return Setup;
}

// Refuses, before anything runs, a count or a number of repeats that cannot run, and a benchmark
// whose device is not here. Throws EVelmoraError.
void CheckRunnable(const TCliOptions& Options, const std::vector<int>& Indices, const TDeviceSetup& Setup) {
  const int32_t N = ParsePassCount(Options.Passes);
  if (static_cast<int64_t>(N) * Options.Repeat > INT32_MAX)
    throw EVelmoraError(std::to_string(Options.Repeat) + " repeats of " + std::to_string(N) +
                        " passes are more passes together than one record holds (" + std::to_string(INT32_MAX) +
                        ").");
  CheckPassCount(N, 0, Options.Repeat);
  for (const int Index : Indices) {
    const std::string Missing = MissingDeviceText(Registrations[static_cast<std::size_t>(Index)].Name, Setup);
    if (!Missing.empty())
      throw EVelmoraError(std::string(Registrations[static_cast<std::size_t>(Index)].Name) + " cannot run here: it " +
                          Missing + ".");
  }
}

// The baseline of --baseline, where one is given; a gate without one cannot judge. Throws EVelmoraError.
std::optional<TBaseline> AskedBaseline(const TCliOptions& Options, bool GateAsked) {
  std::optional<TBaseline> Baseline;
  if (!Options.Baseline.empty()) Baseline = ReadBaseline(Options.Baseline);
  if (GateAsked && !Baseline)
    throw EVelmoraError("--fail-if-slower " + Options.Gate + " cannot judge: there is no --baseline to compare with.");
  return Baseline;
}

// The window's controls that a run reads, and the conditions held around its passes.
void SetRunOptions(TTerminalHost& Host, const TCliOptions& Options) {
  Host.PassCount = Options.Passes;
  Host.RandomDelays = Options.RandomDelays;
  Host.HighPriority = Options.HighPriority;
  Host.Conditions.Cpu = Options.Cpu;
  Host.Conditions.Fifo = Options.Fifo;
  Host.Conditions.Mlock = Options.Mlock;
  Host.Conditions.Warmup = Options.Warmup;
}

// What the runs left for the tables and the gate.
struct TMeasured {
  TMeasurement M;
  const TBenchmarkResult* Compared = nullptr;  // the result the baseline is compared with
  std::vector<std::string> Written;            // the files written
};

// Runs the benchmarks and writes the files asked for. Gives the exit status of a run or a file
// that failed, or of an interrupt; nothing when every file is written.
std::optional<int> MeasureAndWrite(TTerminalHost& Host, const TCliOptions& Options, const std::vector<int>& Indices,
                                   const TDeviceSetup& Setup, const TBaseline* Baseline, TMeasured& Out) {
  const bool Sweep = Options.All || Indices.size() > 1;
  const TOutputPaths Paths{Options.Json, Options.Csv, Options.Logs};
  try {
    Out.M = Measure(Host, Indices, Options.All, Options.Repeat, Setup);
    Host.Finished();
    if (Baseline != nullptr) Out.Compared = ComparedWith(Out.M, *Baseline);
    if (Engine.StopRequested)
      throw EVelmoraError("The run was stopped after its passes, before its files were written.");
    Out.Written = WriteExports(Paths, Out.M, Sweep, Out.Compared, Baseline);
    for (std::string& Path : WriteLogs(Paths, Out.M)) Out.Written.push_back(std::move(Path));
  } catch (const EVelmoraError& E) {
    Host.Finished();
    if (Engine.StopRequested) return Say(ExitInterrupted, std::string("interrupted: ") + E.what());
    return Say(ExitCouldNotRun, E.what());
  } catch (const std::exception& E) {
    Host.Finished();
    return Say(ExitCouldNotRun, E.what());
  }
  return std::nullopt;
}

}  // namespace

int RunCommandLine(const TCliOptions& Options) {
  StartEngine();
  std::optional<TGate> GateAsked;
  std::vector<int> Indices;
  try {
    if (!Options.Gate.empty()) GateAsked = ParseGate(Options.Gate);
    Indices = FindBenchmarks(Options.Names, CatalogueNames());
  } catch (const EVelmoraError& E) {
    return Say(ExitBadUsage, E.what());
  }

  const TDeviceSetup Setup = SetUpAskedDevices(Options);
  if (Options.List) {
    std::fputs(DeviceListText(Setup).c_str(), stdout);
    return ExitMeasured;
  }

  std::optional<TBaseline> Baseline;
  try {
    CheckRunnable(Options, Indices, Setup);
    Baseline = AskedBaseline(Options, GateAsked.has_value());
  } catch (const EVelmoraError& E) {
    return Say(ExitCouldNotRun, E.what());
  }

  TTerminalHost Host(Options.Quiet, platform::StandardErrorIsTerminal());
  SetRunOptions(Host, Options);
  const TBaseline* const Against = Baseline ? &*Baseline : nullptr;
  TMeasured Measured;
  if (const std::optional<int> Failed = MeasureAndWrite(Host, Options, Indices, Setup, Against, Measured))
    return *Failed;
  PrintTables(Options, Measured.M, Measured.Compared, Against);
  // Where the files went, as the system finds them from here (a relative path is not enough for a
  // log named by the clock).
  if (!Options.Quiet)
    for (const std::string& Path : Measured.Written) {
      std::error_code Error;
      const std::filesystem::path Full = std::filesystem::absolute(Path, Error);
      Say(ExitMeasured, "wrote " + (Error ? Path : Full.string()));
    }
  if (Engine.StopRequested) return Say(ExitInterrupted, "interrupted after the files were written.");
  if (GateAsked) return Gate(*GateAsked, Measured.Compared, *Baseline);
  return ExitMeasured;
}
