#pragma once
// An interleaved run's blocks as each side's result: every block a run of its own with its summary
// and the conditions it was granted, and each side's blocks pooled for its figures as a whole.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/InterleavedRun.h"
#include "engine/StageHost.h"
#include "engine/StatusMeanings.h"
#include "engine/stats/BenchmarkResult.h"

struct TInterleavedResults {
  TBenchmarkResult A;
  TBenchmarkResult B;  // the baseline side
};

// What the runner of an interleaved run sees of it, each hook optional.
struct TInterleavedHooks {
  std::function<void(int Side, int Pair)> BlockStarting;  // for progress: pair Pair of Lengths.size()
  std::function<void(int Side, int Pair)> BlockEnded;
  // The conditions the block of the benchmark at Index was granted; none asked when empty.
  std::function<TRunConditions(int Index, const TbufType& Block)> Granted;
  std::function<void(const TBenchmarkResult& Side)> Pooling;  // before each side's blocks are pooled
};

// Runs Sides in blocks of Lengths with Runner (RunInterleaved) and gives each side's result, Kinds saying where
// each side's statuses come from. An error or a stop leaves as EVelmoraError.
TInterleavedResults MeasureInterleaved(TStageHost& Observer, const TBlockRunner& Runner,
                                       const std::array<TInterleavedSide, 2>& Sides,
                                       const std::array<TStatusKind, 2>& Kinds, const std::vector<int32_t>& Lengths,
                                       const TInterleavedHooks& Hooks);
