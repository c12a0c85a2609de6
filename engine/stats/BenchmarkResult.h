#pragma once
// What the runs of one benchmark left: each repeat's record, summary and conditions, and the
// figures of all their passes together.
#include <optional>
#include <string>
#include <vector>

#include "engine/Bench.h"
#include "engine/RunConditions.h"
#include "engine/StatusMeanings.h"
#include "engine/stats/RunSummary.h"
#include "platform/FileIdentity.h"

struct TBenchmarkResult {
  int Index = -1;
  TStatusKind Kind = TStatusKind::DeviceCall;
  std::vector<TbufType> Runs;  // each repeat's record, in the order run
  std::vector<TRunSummary> Summaries;
  std::vector<TRunConditions> Conditions;
  TbufType Pooled;                                 // with several repeats: all their passes in one record
  TRunSummary PooledSummary;                       // of Pooled; with one run, that run's summary
  TRunConditions PooledConditions;                 // granted only where every repeat had it granted
  std::string Side;                                // "A" or "B" of an interleaved run; empty otherwise
  std::optional<platform::TFileIdentity> Library;  // the device-library file measured; none for none

  // Its runs are the blocks of an interleaved run, not repeats.
  bool Blocks() const { return !Side.empty(); }
  bool Repeated() const { return Runs.size() > 1; }
  // Each run's figures over all its passes, in the order run.
  std::vector<TSummary> RunFigures() const {
    std::vector<TSummary> Figures;
    for (const TRunSummary& S : Summaries) Figures.push_back(S.All);
    return Figures;
  }
  const TbufType& Record() const { return Repeated() ? Pooled : Runs.front(); }
};
