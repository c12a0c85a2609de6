/*
 * Runs both sides interleaved through RunInterleaved and turns their blocks into two benchmark
 * results. As each block ends, its summary and its granted conditions are appended to that side's
 * result, so Summaries and Conditions follow the order of the blocks. The blocks themselves are
 * moved in once the run is over. Each side is then pooled, and the Pooling hook sees the side just
 * before.
 */
#include "engine/stats/InterleavedResults.h"

#include "engine/Error.h"
#include "engine/stats/PooledResult.h"

TInterleavedResults MeasureInterleaved(TStageHost& Observer, const TBlockRunner& Runner,
                                       const std::array<TInterleavedSide, 2>& Sides,
                                       const std::array<TStatusKind, 2>& Kinds, const std::vector<int32_t>& Lengths,
                                       const TInterleavedHooks& Hooks) {
  // PoolResult reads the first entry of each side's Conditions, so at least one block per side is
  // required.
  if (Lengths.empty()) throw EVelmoraError("An interleaved run needs at least one pass a side.");
  TInterleavedResults M;
  // Side 0 is A and side 1 is B, the same order used in Sides, Kinds and Run.Blocks.
  const std::array<TBenchmarkResult*, 2> Results = {&M.A, &M.B};
  for (std::size_t Side = 0; Side < 2; ++Side) {
    Results[Side]->Index = Sides[Side].Index;
    Results[Side]->Kind = Kinds[Side];
    Results[Side]->Side = Side == 0 ? "A" : "B";
  }
  TInterleavedRun Run = RunInterleaved(
      Runner, Sides, Lengths,
      [&Hooks](int Side, int Pair) {
        if (Hooks.BlockStarting) Hooks.BlockStarting(Side, Pair);
      },
      [&](int Side, int Pair, const TbufType& Block) {
        if (Hooks.BlockEnded) Hooks.BlockEnded(Side, Pair);
        TBenchmarkResult& R = *Results[static_cast<std::size_t>(Side)];
        R.Summaries.push_back(SummarizeRecord(Block, R.Kind));
        // Without a Granted hook, each block records empty conditions.
        R.Conditions.push_back(Hooks.Granted ? Hooks.Granted(R.Index, Block) : TRunConditions{});
      });
  M.A.Runs = std::move(Run.Blocks[0]);
  M.B.Runs = std::move(Run.Blocks[1]);
  for (TBenchmarkResult* R : Results) {
    if (Hooks.Pooling) Hooks.Pooling(*R);
    PoolResult(Observer, *R);
  }
  return M;
}
