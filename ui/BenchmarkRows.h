#pragma once
// The rows of the All Benchmarks page: every benchmark with passes, and every benchmark that the
// last "Run All Benchmarks" refused, lost to a failure or never reached, each with what became of it.
#include <QString>
#include <functional>
#include <vector>

#include "engine/Engine.h"
#include "engine/stats/RunSummary.h"

struct TBenchmarkRow {
  int Index = -1;       // in the list, the tabs and the records
  QString Name;         // the list's name
  TRunSummary Summary;  // zero passes for a benchmark that has none
  QString LastSweep;    // what the last sweep did with it; empty when there was no sweep
};

// What the last sweep did with a benchmark, in words: "ran", "refused: needs the USB device, which
// was missing", "failed: its run ended in an error, which ended the sweep", "not reached: the sweep ended before it". A
// benchmark that did not run in the sweep but has passes shows those of an earlier run, and says so.
QString SweepStepText(TSweepStep Step, const std::string& Name, bool HasPasses);

// In list order, from the records and what the last sweep did with each (by list index). Reads
// the records: never during a run.
std::vector<TBenchmarkRow> BenchmarkRows(const std::vector<TbufType>& Records, const std::vector<TSweepStep>& LastSweep,
                                         const std::function<QString(int)>& Name,
                                         const std::function<TStatusKind(int)>& Kind);
