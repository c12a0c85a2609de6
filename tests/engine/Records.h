#pragma once
// Finished records built from durations, and runs to export of them, for the summary and export tests.
#include <cstdint>
#include <vector>

#include "engine/Bench.h"
#include "engine/SortPasses.h"
#include "engine/files/RunExport.h"

namespace velmora_test {

// A finished record: passes in the given order, their statuses, sorted the way a run sorts them.
inline TbufType RecordOf(const std::vector<double>& Durations, const std::vector<uint32_t>& Statuses = {}) {
  TbufType Rec;
  Rec.Name = "Fake";
  double T = 3.25;
  for (double D : Durations) {
    Rec.Passes.push_back({T, T + D});
    T += D + 1.5;
  }
  Rec.Results = Statuses.empty() ? std::vector<uint32_t>(Durations.size(), 0) : Statuses;
  Rec.SortedPasses = Rec.Passes;
  ShellSortPasses(Rec);
  return Rec;
}

// A run to export: the record with its summary, timed by this process's counter as calibrated now.
inline TExportedRun ExportedRun(const TbufType& Rec, TStatusKind Kind = TStatusKind::None) {
  return {&Rec, SummarizeRecord(Rec, Kind)};
}

}  // namespace velmora_test
