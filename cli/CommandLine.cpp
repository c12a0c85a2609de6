#include "CommandLine.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "BenchmarkNames.h"
#include "Comparing.h"
#include "ComparisonTable.h"
#include "DeviceSetup.h"
#include "ExitStatus.h"
#include "Gate.h"
#include "LongRun.h"
#include "Measurement.h"
#include "OutputCheck.h"
#include "Outputs.h"
#include "ResultTable.h"
#include "StuckPassInterrupt.h"
#include "TerminalHost.h"
#include "VersusMeasurement.h"
#include "devices/DeviceRun.h"
#include "devices/Devices.h"
#include "devices/Libraries.h"
#include "devices/LibraryFiles.h"
#include "devices/Probes.h"
#include "devices/VersusLibrary.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/FloatText.h"
#include "engine/PassCount.h"
#include "engine/files/ExportReader.h"
#include "engine/files/ExportSetup.h"
#include "engine/files/HistoryFolder.h"
#include "engine/files/RunMarkdown.h"
#include "engine/stats/RunSummary.h"
#include "engine/stats/VersusComparison.h"
#include "platform/DecimalSeparator.h"
#include "platform/Interrupt.h"
#include "platform/SystemInfo.h"
#include "platform/Terminal.h"
#if defined(VELMORA_STORE)
#include "StoreCommands.h"
#include "TrendReport.h"
#include "store/OpenStore.h"
#endif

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
void StartEngine(const TCliOptions& Options) {
  CalibrateCounter();
  Engine.MachineName = Options.Machine;
  Engine.DecimalSeparator = platform::UserDecimalSeparator();
  Engine.BenchRecords.assign(Registrations.size(), TbufType{});
  platform::OnInterrupt([]() noexcept { Engine.StopRequested = true; });
  WatchStuckPasses();
}

// The devices as the options set them up. A port that does not open is said, and the run goes on
// without it.
TDeviceSetup SetUpAskedDevices(const TCliOptions& Options) {
  const TDeviceSetup Setup{Options.Ethernet, Options.SerialPort, Options.BaudIndex};
  TSerialLink* Link = nullptr;
  const std::string PortProblem = SetUpDevices(Setup, Link);
  if (!PortProblem.empty()) Say(ExitMeasured, PortProblem + ".");
  if (!Libraries.Refusals.empty()) std::fprintf(stderr, "velmora-run: %s", Libraries.Refusals.c_str());
  return Setup;
}

// Every file the run will write, named before it runs as it names them after: a sweep's CSV per
// benchmark among them (every benchmark of the catalogue for --all, as any of them may run).
std::vector<TOutputFile> PlannedOutputs(const TCliOptions& Options, const std::vector<int>& Indices, int VersusIndex) {
  std::vector<TOutputFile> Files;
  if (!Options.Json.empty() && Options.Json != "-") Files.push_back({"--json", Options.Json});
  if (!Options.Summary.empty()) Files.push_back({"--summary", Options.Summary});
  if (Options.Csv.empty() || Options.Csv == "-") return Files;
  const bool Sweep = Options.All || Indices.size() > 1 || Options.Interleaved();
  if (!Sweep) {
    Files.push_back({"--csv", Options.Csv});
    return Files;
  }
  std::vector<std::string> Names;
  if (Options.All)
    for (const TRegistration& R : Registrations) Names.emplace_back(R.Name);
  else
    for (const int Index : Indices) Names.emplace_back(Registrations[static_cast<std::size_t>(Index)].Name);
  if (Options.Interleaved() && !Indices.empty())
    Names.emplace_back(Registrations[static_cast<std::size_t>(VersusIndex >= 0 ? VersusIndex : Indices.front())].Name);
  const std::vector<std::string> Csvs = SweepCsvPaths(Options.Csv, Names);
  for (std::size_t I = 0; I < Csvs.size(); ++I)
    Files.push_back({"the CSV of " + Names[I] + (Csvs[I] == SweepCsvPath(Options.Csv, Names[I]) ? "" : " (side B)") +
                         " from --csv \"" + Options.Csv + "\",",
                     Csvs[I]});
  return Files;
}

// Refuses, before anything runs, a count or a number of repeats that cannot run, and a benchmark
// whose device is not here. Throws EVelmoraError.
void CheckRunnable(const TCliOptions& Options, const std::vector<int>& Indices, const TDeviceSetup& Setup,
                   const std::vector<TOutputFile>& Outputs) {
  // Every file and folder the run will write is tried first, so that no run is wasted on them.
  if (const std::string NotAFile = NotAFileProblem(Outputs); !NotAFile.empty()) throw EVelmoraError(NotAFile + ".");
  std::vector<std::string> Paths;
  for (const TOutputFile& File : Outputs) Paths.push_back(File.Path);
  const std::string Unwritable = OutputProblem(Paths, {Options.Logs});
  if (!Unwritable.empty()) throw EVelmoraError(Unwritable + ".");
  const int32_t N = ParsePassCount(Options.Passes);
  if (static_cast<int64_t>(N) * Options.Repeat > INT32_MAX)
    throw EVelmoraError(std::to_string(Options.Repeat) + " repeats of " + std::to_string(N) +
                        " passes are more passes together than one record holds (" + std::to_string(INT32_MAX) + ").");
  if (N < 0) CheckPassCount(N, 0);
  // One check for every kind of run: each benchmark's results stay until the files are written.
  int64_t Benchmarks = static_cast<int64_t>(Indices.size());
  if (Options.All) {
    Benchmarks = 0;
    for (const TRegistration& R : Registrations) Benchmarks += MissingDeviceText(R.Name, Setup).empty() ? 1 : 0;
  }
  CheckRunMemory({N, Options.Repeat, std::max<int64_t>(1, Benchmarks), Options.Interleaved()}, 0);
  for (const int Index : Indices) {
    const std::string Missing = MissingDeviceText(Registrations[static_cast<std::size_t>(Index)].Name, Setup);
    if (!Missing.empty())
      throw EVelmoraError(std::string(Registrations[static_cast<std::size_t>(Index)].Name) + " cannot run here: it " +
                          Missing + ".");
  }
}

// The baseline of --baseline, where one is given; a gate without one cannot judge. Throws EVelmoraError.
// Setup: how the baseline was measured, from the same reading of its file.
std::optional<TBaseline> AskedBaseline(const TCliOptions& Options, bool GateAsked, TMeasureSetup& Setup) {
  std::optional<TBaseline> Baseline;
  if (!Options.Baseline.empty()) {
    TExport Read = ReadExport(Options.Baseline);
    Baseline = std::move(Read.Baseline);
    Setup = std::move(Read.Setup);
  }
  // The exact test's cost grows with the repeats on either side: a baseline's are held to --repeat's limit.
  if (Baseline && Baseline->Repeats.size() > static_cast<std::size_t>(MaxRepeats))
    throw EVelmoraError("The baseline " + Options.Baseline + " holds " + std::to_string(Baseline->Repeats.size()) +
                        " repeats, more than the " + std::to_string(MaxRepeats) +
                        " a comparison takes (as --repeat): export a baseline of fewer repeats.");
  if (GateAsked && !Options.Comparing())
    throw EVelmoraError("--fail-if-slower " + Options.Gate +
                        " cannot judge: there is nothing to compare with (--baseline, --versus, --versus-library or "
                        "--history).");
  return Baseline;
}

// The conditions held around a run's passes, and what the terminal says of a run.
void SetRunOptions(TTerminalHost& Host, const TCliOptions& Options) {
  Host.PassCount = Options.Passes;
  Host.Conditions.Cpu = Options.Cpu;
  Host.Conditions.Fifo = Options.Fifo;
  Host.Conditions.Mlock = Options.Mlock;
  Host.Conditions.Warmup = Options.Warmup;
  // Each block is a run of the window's: its lines, a dozen a block, only when asked for.
  Host.RunLines = !Options.Interleaved() || Options.Verbose;
}

// What the runs left for the tables and the gate.
struct TMeasured {
  TMeasurement M;
  const TBenchmarkResult* Compared = nullptr;  // the result the baseline (or the history) is compared with
  std::vector<std::string> Written;            // the files written
  std::optional<TComparisonRecord> Comparison;
  int Status = 0;          // the gates' exit status
  std::string ExportJson;  // the JSON export's text, for the results store
};

// What the run is compared with, read before anything runs. Throws EVelmoraError.
struct TOtherSide {
  std::optional<TBaseline> Baseline;
  TMeasureSetup BaselineSetup;
  std::optional<THistory> History;
  std::string HistoryStore;  // the store's URL for --history store
  std::string HistoryWhere;  // where the history is kept, as the comparison names it
  int VersusIndex = -1;
  std::unique_ptr<TVersusLibrary> Library;
  std::optional<platform::TFileIdentity> LibraryFile;  // of Library
};

void ReadOtherSide(const TCliOptions& Options, const std::vector<int>& Indices, const TDeviceSetup& Setup,
                   TOtherSide& Other) {
  if (Other.VersusIndex >= 0) {
    const std::string Missing =
        MissingDeviceText(Registrations[static_cast<std::size_t>(Other.VersusIndex)].Name, Setup);
    if (!Missing.empty())
      throw EVelmoraError(std::string(Registrations[static_cast<std::size_t>(Other.VersusIndex)].Name) +
                          " cannot run here: it " + Missing + ".");
  }
  const std::string Name =
      Indices.empty() ? std::string() : Registrations[static_cast<std::size_t>(Indices.front())].Name;
  if (!Options.VersusLibrary.empty()) {
    Other.Library = std::make_unique<TVersusLibrary>(DeviceOf(Name), Options.VersusLibrary);
    Other.LibraryFile = LibraryFileAt(Other.Library->FilePath(), Options.VersusLibrary);
  }
  if (!Options.History.empty()) {
    const int64_t NowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
#if defined(VELMORA_STORE)
    if (!Other.HistoryStore.empty()) {
      Other.History = StoreHistory(Other.HistoryStore, Name, NowMs);
      Other.HistoryWhere = StoreName(Other.HistoryStore);
      return;
    }
#endif
    Other.History = ReadHistory(Options.History, Name, NowMs);
    Other.HistoryWhere = Options.History;
  }
}

// The comparison of what ran with the other side, and the gates' exit status.
void Compare(const TCliOptions& Options, const std::optional<TGate>& Gate, const TOtherSide& Other, TMeasured& Out) {
  TMeasurement& M = Out.M;
  if (Options.Interleaved()) {
    Out.Comparison = CompareVersus(M.Results[0], M.Results[1], ResultSetup(M.Results[0]), ResultSetup(M.Results[1]),
                                   Options.AllowDifferent, platform::ReadSystemInfo().LogicalCpus);
  } else if (Other.Baseline && Out.Compared != nullptr) {
    Out.Comparison = CompareBaseline(*Out.Compared, *Other.Baseline, Other.BaselineSetup, Options.AllowDifferent);
  } else if (Other.History) {
    Out.Compared = &M.Results.front();
    Out.Comparison = CompareHistory(*Out.Compared, *Other.History, Other.HistoryWhere, Options.AllowDifferent);
  }
  std::vector<const TBenchmarkResult*> Sides;
  if (Options.Interleaved())
    Sides = {&M.Results[0], &M.Results[1]};
  else if (Out.Compared != nullptr)
    Sides = {Out.Compared};
  else
    for (const TBenchmarkResult& R : M.Results) Sides.push_back(&R);
  if (Out.Comparison) {
    Out.Status = ApplyGates(*Out.Comparison, Gate, Options.MaxFailed, Sides);
    return;
  }
  if (!Options.MaxFailed && !Gate) return;
  TComparisonRecord None;
  Out.Status = ApplyGates(None, std::nullopt, Options.MaxFailed, Sides);
  if (Gate) {
    None.Gates.push_back(
        {"--fail-if-slower " + Gate->Text, "cannot judge",
         "no benchmark that ran is the baseline's " + (Other.Baseline ? Other.Baseline->Summary.Name : std::string()),
         ExitCouldNotRun});
    if (Out.Status != ExitSlower) Out.Status = ExitCouldNotRun;
  }
  for (const TGateRecord& G : None.Gates) Say(ExitMeasured, G.Rule + ": " + G.Outcome + ", " + G.Reason + ".");
}

// Runs the benchmarks and writes the files asked for. Gives the exit status of a run or a file
// that failed, or of an interrupt; nothing when every file is written.
std::optional<int> MeasureAndWrite(TTerminalHost& Host, const TCliOptions& Options, const std::vector<int>& Indices,
                                   const TDeviceSetup& Setup, const std::optional<TGate>& Gate, const TOtherSide& Other,
                                   TMeasured& Out) {
  // The two sides of an interleaved run are exported as a sweep of two.
  const bool Sweep = Options.All || Indices.size() > 1 || Options.Interleaved();
  const TOutputPaths Paths{Options.Json, Options.Csv, Options.Logs, Options.Summary};
  const TBaseline* const Baseline = Other.Baseline ? &*Other.Baseline : nullptr;
  TDeviceRun DeviceRun(Options.SerialMode == 0);
  TRunRequest Base;
  Base.Options.RandomDelays = Options.RandomDelays;
  Base.Options.HighPriority = Options.HighPriority;
  Base.Warmup = Options.Warmup;
  Base.Conditions = &Host.Conditions;
  Base.Device = &DeviceRun;
  if (Host.Isolation != nullptr) Base.Runner = &Host;
  Base.PerSecond = Engine.PerfFrequency;
  Base.DecimalSeparator = Engine.DecimalSeparator;
  try {
    Base.Passes = ParsePassCount(Options.Passes);
    if (Options.Interleaved()) {
      TVersusMeasurement V =
          MeasureVersus(Host, Base, Indices.front(), Other.VersusIndex >= 0 ? Other.VersusIndex : Indices.front(),
                        Other.Library.get(), ParsePassCount(Options.Passes), Options.BlockPasses);
      Out.M.Results.push_back(std::move(V.A));
      Out.M.Results.push_back(std::move(V.B));
    } else {
      Out.M = Measure(Host, Base, Indices, Options.All, Options.Repeat, Setup);
    }
    // The files measured, as bound: side B's is the second library's where there is one.
    for (TBenchmarkResult& R : Out.M.Results) R.Library = DeviceLibraryFile(DeviceOf(R.PooledSummary.Name));
    if (Other.LibraryFile) Out.M.Results[1].Library = Other.LibraryFile;
    Host.Finished();
    if (Baseline != nullptr) Out.Compared = ComparedWith(Out.M, *Baseline);
    if (Engine.StopRequested)
      throw EVelmoraError("The run was stopped after its passes, before its files were written.");
    Compare(Options, Gate, Other, Out);
    TComparisonTexts Files;
    if (Out.Comparison) {
      Files = ComparisonTexts(*Out.Comparison, Engine.DecimalSeparator);
    } else if (!Options.Summary.empty()) {
      // A run without a comparison is summed up by its percentiles, a section per benchmark.
      const platform::TSystemInfo System = platform::ReadSystemInfo();
      for (const TBenchmarkResult& R : Out.M.Results)
        Files.Markdown += (Files.Markdown.empty() ? "" : "\n") +
                          RunMarkdown(R, MachineName(System) + ", " + System.CpuModel, Engine.DecimalSeparator);
    }
    Out.Written = WriteOutputs(Paths, Out.M, Sweep, Out.Compared, Baseline, Files,
                               Options.Store || Options.HistoryInStore() ? &Out.ExportJson : nullptr);
  } catch (const EVelmoraError& E) {
    Host.Finished();
    if (Engine.StopRequested) return Say(ExitInterrupted, std::string("interrupted: ") + E.what());
    if (Host.Isolation != nullptr && Host.Isolation->DriverFailed()) return Say(ExitDriverFailed, E.what());
    return Say(ExitCouldNotRun, E.what());
  } catch (const std::exception& E) {
    Host.Finished();
    return Say(ExitCouldNotRun, E.what());
  }
  return std::nullopt;
}

// --record: today's session into the history folder (or the store), unless a gate tripped (then
// only with --accept), so that a retry of a red night meets the same history and stays red.
std::optional<int> RecordToday(const TCliOptions& Options, const TOtherSide& Other, const TMeasured& Measured) {
  if (Measured.Status == ExitSlower && !Options.Accept) {
    Say(ExitMeasured,
        "not recorded in " + Other.HistoryWhere + ": a gate tripped; --record --accept records it as the new normal.");
    return std::nullopt;
  }
  if (Measured.M.Results.empty()) return std::nullopt;
  const TBenchmarkResult& R = Measured.M.Results.front();
  const std::string Accepted = Measured.Status == ExitSlower ? " (accepted although a gate tripped)" : "";
#if defined(VELMORA_STORE)
  if (!Other.HistoryStore.empty()) {
    const std::string Failed = RecordInStore(Other.HistoryStore, Measured.ExportJson, R.PooledSummary.Name);
    if (!Failed.empty()) return Say(ExitNotStored, "not recorded in " + Other.HistoryWhere + ": " + Failed + ".");
    Say(ExitMeasured, "recorded today's session in " + Other.HistoryWhere + Accepted);
    return std::nullopt;
  }
#endif
  try {
    const std::string Json =
        ExportJson(ExportedRun(R), ExportedRepeats(R), platform::MeasureClock(), platform::ReadSystemInfo(), nullptr);
    const std::string Path = RecordSession(Options.History, R.PooledSummary.Name, R.PooledSummary.StartedUnixMs, Json);
    Say(ExitMeasured, "recorded today's session in " + Path + Accepted);
  } catch (const std::exception& E) {
    return Say(ExitCouldNotRun, std::string("not recorded: ") + E.what());
  }
  return std::nullopt;
}

}  // namespace

int RunCommandLine(const TCliOptions& Options) {
#if defined(VELMORA_STORE)
  std::string StoreAt;
  if (Options.Store || Options.HistoryInStore()) {
    const std::string Given = Options.Store.value_or("");
    if (!Given.empty())
      if (const std::string Problem = StoreUrlProblem(Given); !Problem.empty())
        return Say(ExitBadUsage, "--store: " + Problem + ".");
    try {
      StoreAt = StoreUrl(Given);
    } catch (const std::exception& E) {
      return Say(ExitCouldNotRun, std::string("--store: ") + E.what() + ".");
    }
    if (Options.SessionsOf) return ListSessions(StoreAt, *Options.SessionsOf);
    if (!Options.Import.empty()) return ImportExports(StoreAt, Options.Import);
    if (!Options.Report.empty()) return WriteReport(StoreAt, Options.Report);
  }
#endif
  StartEngine(Options);
  std::optional<TGate> GateAsked;
  std::vector<int> Indices;
  TOtherSide Other;
#if defined(VELMORA_STORE)
  if (Options.HistoryInStore()) Other.HistoryStore = StoreAt;
#endif
  try {
    if (!Options.Gate.empty()) GateAsked = ParseGate(Options.Gate);
    Indices = FindBenchmarks(Options.Names, CatalogueNames());
    if (!Options.Versus.empty()) Other.VersusIndex = FindBenchmarks({Options.Versus}, CatalogueNames()).front();
  } catch (const EVelmoraError& E) {
    return Say(ExitBadUsage, E.what());
  }
  const std::vector<TOutputFile> Outputs = PlannedOutputs(Options, Indices, Other.VersusIndex);
  if (const std::string Shared = SharedFileProblem(Outputs); !Shared.empty()) return Say(ExitBadUsage, Shared);

  const TDeviceSetup Setup = SetUpAskedDevices(Options);
  if (Options.List) {
    std::fputs(DeviceListText(Setup).c_str(), stdout);
    return ExitMeasured;
  }
  if (Options.Long()) return RunLongCommand(Options, Indices.front(), Setup, Outputs, GateAsked);

  try {
    CheckRunnable(Options, Indices, Setup, Outputs);
    Other.Baseline = AskedBaseline(Options, GateAsked.has_value(), Other.BaselineSetup);
    ReadOtherSide(Options, Indices, Setup, Other);
  } catch (const EVelmoraError& E) {
    return Say(ExitCouldNotRun, E.what());
  }

  std::optional<TIsolatedPasses> Isolation;
  try {
    if (Options.Isolate) Isolation.emplace(Options.PassTimeout, Options.PassTimeoutText, Options.Mlock);
  } catch (const EVelmoraError& E) {
    return Say(ExitCouldNotRun, E.what());
  }
#if defined(VELMORA_STORE)
  // Opened before the run, so that a store that cannot be reached is said before the passes.
  std::optional<TRunStore> Store;
  if (Options.Store) Store.emplace(StoreAt);
#endif
  TTerminalHost Host(Options.Quiet, platform::StandardErrorIsTerminal());
  SetRunOptions(Host, Options);
  if (Isolation) {
    Host.Isolation = &*Isolation;
    Isolation->Say = [&Host](const std::string& Line) { Host.Say("velmora-run: " + Line, true); };
  }
  const TBaseline* const Against = Other.Baseline ? &*Other.Baseline : nullptr;
  TMeasured Measured;
  if (const std::optional<int> Failed = MeasureAndWrite(Host, Options, Indices, Setup, GateAsked, Other, Measured))
    return *Failed;
  PrintTables(Options, Measured.M, Measured.Compared, Against, Measured.Comparison);
  // Where the files went, as the system finds them from here (a relative path is not enough for a
  // log named by the clock).
  if (!Options.Quiet)
    for (const std::string& Path : Measured.Written) {
      std::error_code Error;
      const std::filesystem::path Full = std::filesystem::absolute(Path, Error);
      Say(ExitMeasured, "wrote " + (Error ? Path : Full.string()));
    }
  if (Engine.StopRequested) return Say(ExitInterrupted, "interrupted after the files were written.");
#if defined(VELMORA_STORE)
  if (Store) Store->Keep(Measured.ExportJson);
#endif
  if (Measured.Comparison)
    for (const TGateRecord& G : Measured.Comparison->Gates)
      Say(ExitMeasured, G.Rule + ": " + G.Outcome + ", " + G.Reason + ".");
  // A call that crashed or did not return outweighs any gate: the figures are of a run cut short.
  if (Isolation && Isolation->DriverFailed()) return ExitDriverFailed;
  if (Options.Record) {
    if (const std::optional<int> Failed = RecordToday(Options, Other, Measured)) return *Failed;
  }
#if defined(VELMORA_STORE)
  // A gate's verdict, or a run that could not run, says more than the store's trouble.
  if (Store && Store->Failed() && Measured.Status == ExitMeasured) return ExitNotStored;
#endif
  return Measured.Status;
}
