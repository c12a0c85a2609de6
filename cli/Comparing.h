#pragma once
// velmora-run's comparison against a baseline's repeats and against the earlier sessions in a history
// folder (an interleaved run's is the engine's CompareVersus): what the two sides share, the verdict
// rows, what disturbed the runs, and the gates, of every mode, with the exit status they give.
#include <optional>
#include <string>

#include "Gate.h"
#include "engine/files/HistoryFolder.h"
#include "engine/stats/Baseline.h"
#include "engine/stats/BenchmarkResult.h"
#include "engine/stats/ComparisonRecord.h"
#include "engine/stats/MeasuredAlike.h"

// Each compares Now (today's) with the other side. Differences in how the two were measured are
// listed; unless Allow, nothing is judged then.
TComparisonRecord CompareBaseline(const TBenchmarkResult& Now, const TBaseline& Baseline,
                                  const TMeasureSetup& ThenSetup, bool Allow);
// Only the sessions measured alike count (all of them with Allow, their differences listed).
TComparisonRecord CompareHistory(const TBenchmarkResult& Now, const THistory& History, const std::string& Folder,
                                 bool Allow);

// The gates in C.Gates, each with its outcome, and the exit status of them all: 2 when the sides
// were measured differently (and not allowed) or a gate cannot judge, 3 when a gate trips; a share of
// failed passes above MaxFailed trips its gate whatever the percentiles say.
int ApplyGates(TComparisonRecord& C, const std::optional<TGate>& Gate, const std::optional<double>& MaxFailed,
               const std::vector<const TBenchmarkResult*>& Sides);
