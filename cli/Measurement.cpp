/*
 * Drives the command line's measurements through the engine. Each run leaves its record in
 * Engine.BenchRecords. Keep moves that record, with its summary and the conditions the host noted
 * under its name, into a TBenchmarkResult. Once all of a result's runs are in, Pool merges them.
 * Named benchmarks run one at a time, their repeats in a row; with All, each repeat is a whole
 * sweep and results are gathered by catalogue index. A stop request is checked before every run,
 * so an interrupt between runs ends Measure with an EVelmoraError naming what did not start.
 */
#include "Measurement.h"

#include <map>

#include "CatalogueRun.h"
#include "devices/Probes.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/stats/PooledResult.h"

namespace {

// Takes the record that the run left in BenchRecords, with its summary and conditions.
void Keep(TTerminalHost& Host, TBenchmarkResult& Result, int Index) {
  TbufType& Rec = Engine.BenchRecords.at(static_cast<std::size_t>(Index));
  Result.Index = Index;
  Result.Kind = Registrations.at(static_cast<std::size_t>(Index)).Kind;
  Result.Summaries.push_back(SummarizeRecord(Rec, Result.Kind));
  Result.Conditions.push_back(Host.Taken[Rec.Name]);
  Result.Runs.push_back(std::move(Rec));
  // After the move, the engine's slot is reset to a fresh record so the next run into this index
  // does not start from a moved-from one.
  Rec = TbufType{};
}

void StopIfAsked(const std::string& Next) {
  if (Engine.StopRequested) throw EVelmoraError("The run was stopped before " + Next + " started.");
}

}  // namespace

void AnnouncePooling(TTerminalHost& Host, const TBenchmarkResult& Result) {
  // A single run needs no pooling message, so StoppedText and the progress line are left as they
  // are.
  if (!Result.Repeated()) return;
  Host.StoppedText =
      "The run was stopped after every repeat's passes, before the figures of all of them together were complete.";
  Host.Began(Result.Runs.front().Name + ", all repeats");
}

void Pool(TTerminalHost& Host, TBenchmarkResult& Result) {
  AnnouncePooling(Host, Result);
  PoolResult(Host, Result);
}

TMeasurement Measure(TTerminalHost& Host, const TRunRequest& Base, const std::vector<int>& Indices, bool All,
                     int Repeats, const TDeviceSetup& Setup) {
  TMeasurement M;
  if (!All) {
    for (const int Index : Indices) {
      TBenchmarkResult Result;
      for (int K = 0; K < Repeats; ++K) {
        const std::string Name = Registrations.at(static_cast<std::size_t>(Index)).Name;
        StopIfAsked(Name);
        // Cleared before each run, so a stop during it does not report the pooling text set for an
        // earlier result.
        Host.StoppedText.clear();
        Host.Began(Name + (Repeats > 1 ? ", repeat " + std::to_string(K + 1) + " of " + std::to_string(Repeats) : ""));
        RunCatalogued(Base, Index, Host);
        Host.Finished();
        Keep(Host, Result, Index);
        // A call that crashed or hung is that benchmark's result: no more repeats of it.
        if (Result.Runs.back().EarlyEnd.Ended()) break;
      }
      Pool(Host, Result);
      Host.Finished();
      M.Results.push_back(std::move(Result));
    }
    return M;
  }
  // Keyed by catalogue index, so a benchmark's runs from every sweep gather in one result, and
  // results come out in index order.
  std::map<int, TBenchmarkResult> ByIndex;
  bool EndedEarly = false;  // a sweep with a run that ended early is the last
  for (int K = 0; K < Repeats && !EndedEarly; ++K) {
    StopIfAsked(Repeats > 1 ? "sweep " + std::to_string(K + 1) : std::string("the sweep"));
    Host.StoppedText.clear();
    Host.Began(Repeats > 1 ? "sweep " + std::to_string(K + 1) + " of " + std::to_string(Repeats) : "sweep");
    const std::vector<TSweepStep> Sweep = RunSweep(Base, Host);
    Host.Finished();
    // RunSweep gives one step per catalogue entry, so a step's position is also the index into
    // Registrations and BenchRecords.
    for (std::size_t I = 0; I < Sweep.size(); ++I) {
      const int Index = static_cast<int>(I);
      const std::string Name = Registrations[I].Name;
      if (Sweep[I] == TSweepStep::Ran) {
        // One early end stops any further sweep, but every record of the current sweep is still
        // kept.
        EndedEarly = EndedEarly || Engine.BenchRecords[I].EarlyEnd.Ended();
        Keep(Host, ByIndex[Index], Index);
      } else if (K == 0) {
        M.LeftOut.push_back({Name, MissingDeviceText(Name, Setup)});
      }
    }
  }
  // Pooling waits until all sweeps are done, since each result gathers one run from every sweep.
  for (auto& [Index, Result] : ByIndex) {
    Pool(Host, Result);
    Host.Finished();
    M.Results.push_back(std::move(Result));
  }
  return M;
}
