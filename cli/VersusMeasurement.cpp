#include "VersusMeasurement.h"

#include "Measurement.h"
#include "devices/Probes.h"
#include "engine/InterleavedRun.h"

TVersusMeasurement MeasureVersus(TTerminalHost& Host, int IndexA, int IndexB, TVersusLibrary* Library, int32_t Passes,
                                 int32_t BlockPasses) {
  TInterleavedSide B{IndexB, {}, {}};
  if (Library != nullptr) B = {IndexA, [Library] { Library->Enter(); }, [Library] { Library->Leave(); }};
  const std::vector<int32_t> Lengths = BlockLengths(Passes, BlockPasses);
  TVersusMeasurement M;
  for (TBenchmarkResult* R : {&M.A, &M.B}) {
    R->Index = R == &M.A ? IndexA : B.Index;
    R->Kind = Registrations.at(static_cast<std::size_t>(R->Index)).Kind;
  }
  TInterleavedRun Run = RunInterleaved(
      Host, {TInterleavedSide{IndexA, {}, {}}, B}, Lengths,
      [&](int Side, int Pair) {
        Host.StoppedText.clear();
        Host.Began(Host.ItemName(Side == 0 ? IndexA : B.Index) + (Side == 0 ? " (A)" : " (B)") + ", block pair " +
                   std::to_string(Pair + 1) + " of " + std::to_string(Lengths.size()));
      },
      [&](int Side, int, const TbufType& Block) {
        Host.Finished();
        TBenchmarkResult& R = Side == 0 ? M.A : M.B;
        R.Summaries.push_back(SummarizeRecord(Block, R.Kind));
        R.Conditions.push_back(Host.Taken[Block.Name]);
      });
  M.A.Runs = std::move(Run.Blocks[0]);
  M.B.Runs = std::move(Run.Blocks[1]);
  Pool(Host, M.A);
  Host.Finished();
  Pool(Host, M.B);
  Host.Finished();
  return M;
}
