#include "CommandLine.h"

#include <climits>
#include <cstdio>
#include <exception>
<<<<<<< HEAD
#include <memory>
=======
#include <filesystem>
>>>>>>> main
#include <optional>

#include "BenchmarkNames.h"
#include "ComparisonTable.h"
#include "Comparing.h"
#include "DeviceSetup.h"
#include "ExitStatus.h"
#include "Gate.h"
#include "Measurement.h"
#include "OutputCheck.h"
#include "Outputs.h"
#include "ResultTable.h"
#include "TerminalHost.h"
#include "VersusMeasurement.h"
#include "devices/VersusLibrary.h"
#include "engine/files/ComparisonJson.h"
#include "engine/files/ComparisonMarkdown.h"
#include "engine/files/ExportSetup.h"
#include "engine/files/HistoryFolder.h"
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

void PrintTables(const TCliOptions& Options, const TMeasurement& M, const TBenchmarkResult* Compared,
                 const TBaseline* Baseline, const std::optional<TComparisonRecord>& Comparison) {
  if (Options.Quiet) return;
  // Standard output carries an export written to it; the table then goes to standard error.
  FILE* Out = Options.Json == "-" || Options.Csv == "-" ? stderr : stdout;
  std::string Text;
  for (const TBenchmarkResult& R : M.Results)
    Text += ResultTable(R, Compared == &R ? Baseline : nullptr, Engine.DecimalSeparator) + "\n";
  for (const TSweepExport::TLeftOut& L : M.LeftOut) Text += L.Benchmark + ": left out, " + L.Reason + "\n";
  if (Comparison) Text += ComparisonTable(*Comparison, Engine.DecimalSeparator);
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
  int VersusIndex = -1;
  try {
    if (!Options.Gate.empty()) GateAsked = ParseGate(Options.Gate);
    Indices = FindBenchmarks(Options.Names, CatalogueNames());
    if (!Options.Versus.empty()) VersusIndex = FindBenchmarks({Options.Versus}, CatalogueNames()).front();
  } catch (const EVelmoraError& E) {
    return Say(ExitBadUsage, E.what());
  }
  if (SameFile(Options.Json, Options.Csv) || SameFile(Options.Summary, Options.Json) ||
      SameFile(Options.Summary, Options.Csv))
    return Say(ExitBadUsage, "--json, --csv and --summary must name different files.");

  const TDeviceSetup Setup = SetUpAskedDevices(Options);
  if (Options.List) {
    std::fputs(DeviceListText(Setup).c_str(), stdout);
    return ExitMeasured;
  }

  std::optional<TBaseline> Baseline;
  TMeasureSetup BaselineSetup;
  std::optional<THistory> History;
  std::unique_ptr<TVersusLibrary> VersusLibrary;
  try {
<<<<<<< HEAD
    const std::string Unwritable = OutputProblem({Options.Json, Options.Csv, Options.Summary}, {Options.Logs});
    if (!Unwritable.empty()) throw EVelmoraError(Unwritable + ".");
    const int32_t N = ParsePassCount(Options.Passes);
    CheckPassCount(N, 0);
    if (static_cast<int64_t>(N) * Options.Repeat > INT32_MAX)
      throw EVelmoraError(std::to_string(Options.Repeat) + " repeats of " + std::to_string(N) +
                          " passes are more passes together than one record holds (" + std::to_string(INT32_MAX) +
                          ").");
    for (const int Index : Indices) {
      const std::string Missing = MissingDeviceText(Registrations[static_cast<std::size_t>(Index)].Name, Setup);
      if (!Missing.empty())
        throw EVelmoraError(std::string(Registrations[static_cast<std::size_t>(Index)].Name) + " cannot run here: it " +
                            Missing + ".");
    }
    if (VersusIndex >= 0) {
      const std::string Missing = MissingDeviceText(Registrations[static_cast<std::size_t>(VersusIndex)].Name, Setup);
      if (!Missing.empty())
        throw EVelmoraError(std::string(Registrations[static_cast<std::size_t>(VersusIndex)].Name) +
                            " cannot run here: it " + Missing + ".");
    }
    if (!Options.VersusLibrary.empty())
      VersusLibrary = std::make_unique<TVersusLibrary>(
          DeviceOf(Registrations[static_cast<std::size_t>(Indices.front())].Name), Options.VersusLibrary);
    if (!Options.Baseline.empty()) {
      Baseline = ReadBaseline(Options.Baseline);
      BaselineSetup = ReadExportSetup(Options.Baseline);
    }
    if (!Options.History.empty())
      History = ReadHistory(Options.History, Registrations[static_cast<std::size_t>(Indices.front())].Name);
    if (GateAsked && !Options.Comparing())
      throw EVelmoraError("--fail-if-slower " + Options.Gate +
                          " cannot judge: there is nothing to compare with (--baseline, --versus, --versus-library or "
                          "--history).");
=======
    CheckRunnable(Options, Indices, Setup);
    Baseline = AskedBaseline(Options, GateAsked.has_value());
>>>>>>> main
  } catch (const EVelmoraError& E) {
    return Say(ExitCouldNotRun, E.what());
  }

  TTerminalHost Host(Options.Quiet, platform::StandardErrorIsTerminal());
<<<<<<< HEAD
  Host.PassCount = Options.Passes;
  Host.RandomDelays = Options.RandomDelays;
  Host.HighPriority = Options.HighPriority;
  Host.Conditions.Cpu = Options.Cpu;
  Host.Conditions.Fifo = Options.Fifo;
  Host.Conditions.Mlock = Options.Mlock;
  Host.Conditions.Warmup = Options.Warmup;
  const bool Sweep = Options.All || Indices.size() > 1;
  const TOutputPaths Paths{Options.Json, Options.Csv, Options.Logs, Options.Summary};
  TMeasurement M;
  const TBenchmarkResult* Compared = nullptr;
  std::optional<TComparisonRecord> Comparison;
  int Status = ExitMeasured;
  try {
    if (Options.Interleaved()) {
      TVersusMeasurement V = MeasureVersus(Host, Indices.front(), VersusIndex >= 0 ? VersusIndex : Indices.front(),
                                           VersusLibrary.get(), ParsePassCount(Options.Passes), Options.BlockPasses);
      M.Results.push_back(std::move(V.A));
      M.Results.push_back(std::move(V.B));
    } else {
      M = Measure(Host, Indices, Options.All, Options.Repeat, Setup);
    }
    Host.Finished();
    if (Baseline) Compared = ComparedWith(M, *Baseline);
    if (Engine.StopRequested)
      throw EVelmoraError("The run was stopped after its passes, before its files were written.");
    if (Options.Interleaved()) {
      const std::string Then = VersusLibrary ? M.Results[1].PooledSummary.Name + " with " + VersusLibrary->Path()
                                             : M.Results[1].PooledSummary.Name;
      Comparison = CompareVersus(M.Results[0], M.Results[1], Then, Options.AllowDifferent);
    } else if (Baseline && Compared != nullptr) {
      Comparison = CompareBaseline(*Compared, *Baseline, BaselineSetup, Options.AllowDifferent);
    } else if (History) {
      Compared = &M.Results.front();
      Comparison = CompareHistory(*Compared, *History, Options.History, Options.AllowDifferent);
    }
    std::vector<const TBenchmarkResult*> Sides;
    if (Comparison && Options.Interleaved()) Sides = {&M.Results[0], &M.Results[1]};
    else if (Compared != nullptr) Sides = {Compared};
    else for (const TBenchmarkResult& R : M.Results) Sides.push_back(&R);
    if (Comparison) {
      Status = ApplyGates(*Comparison, GateAsked, Options.MaxFailed, Sides);
    } else if (Options.MaxFailed || GateAsked) {
      TComparisonRecord None;
      Status = ApplyGates(None, std::nullopt, Options.MaxFailed, Sides);
      if (GateAsked) {
        None.Gates.push_back({"--fail-if-slower " + GateAsked->Text, "cannot judge",
                              "no benchmark that ran is the baseline's " + (Baseline ? Baseline->Summary.Name : std::string()),
                              ExitCouldNotRun});
        if (Status != ExitSlower) Status = ExitCouldNotRun;
      }
      for (const TGateRecord& G : None.Gates) Say(ExitMeasured, G.Rule + ": " + G.Outcome + ", " + G.Reason + ".");
    }
    TComparisonFiles Files;
    if (Comparison) Files = {ComparisonJson(*Comparison), ComparisonMarkdown(*Comparison, Engine.DecimalSeparator)};
    WriteExports(Paths, M, Sweep || Options.Interleaved(), Compared, Baseline ? &*Baseline : nullptr, Files);
    WriteLogs(Paths, M);
  } catch (const EVelmoraError& E) {
    Host.Finished();
    if (Engine.StopRequested) return Say(ExitInterrupted, std::string("interrupted: ") + E.what());
    return Say(ExitCouldNotRun, E.what());
  } catch (const std::exception& E) {
    Host.Finished();
    return Say(ExitCouldNotRun, E.what());
  }
  PrintTables(Options, M, Compared, Baseline ? &*Baseline : nullptr, Comparison);
  if (Engine.StopRequested) return Say(ExitInterrupted, "interrupted after the files were written.");
  if (Comparison)
    for (const TGateRecord& G : Comparison->Gates)
      Say(ExitMeasured, G.Rule + ": " + G.Outcome + ", " + G.Reason + ".");
  return Status;
=======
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
>>>>>>> main
}
