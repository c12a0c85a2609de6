/*
 * Runs two benchmarks in alternating blocks. BlockLengths splits a pass count into blocks and
 * FirstSide picks which side leads each pair. RunInterleaved runs each block through the runner
 * into the engine's record, then moves that record out into the side's list.
 */
#include "InterleavedRun.h"

#include <algorithm>

#include "Engine.h"
#include "Error.h"

std::vector<int32_t> BlockLengths(int32_t Passes, int32_t BlockPasses) {
  std::vector<int32_t> Lengths;
  // A count or block size of zero or less gives no blocks, and then RunInterleaved runs nothing.
  if (Passes <= 0 || BlockPasses <= 0) return Lengths;
  // 2500 passes in blocks of 1000 gives 1000, 1000, 500.
  for (int32_t Left = Passes; Left > 0; Left -= std::min(Left, BlockPasses))
    Lengths.push_back(std::min(Left, BlockPasses));
  return Lengths;
}

int FirstSide(int Pair) noexcept { return Pair % 2 == 0 ? 0 : 1; }

namespace {

// Leave runs from the destructor, so it also runs when Runner.Run throws out of the block.
class TSideScope {
 public:
  explicit TSideScope(const TInterleavedSide& Side) : Side_(Side) {
    if (Side_.Enter) Side_.Enter();
  }
  ~TSideScope() {
    if (Side_.Leave) Side_.Leave();
  }
  TSideScope(const TSideScope&) = delete;
  TSideScope& operator=(const TSideScope&) = delete;

 private:
  const TInterleavedSide& Side_;
};

std::string MissingDeviceText(const TBlockRunner& Runner, int Index) {
  return Runner.Name(Index) + " cannot run here: its device is missing.";
}

}  // namespace

TInterleavedRun RunInterleaved(const TBlockRunner& Runner, const std::array<TInterleavedSide, 2>& Sides,
                               const std::vector<int32_t>& Lengths,
                               const std::function<void(int Side, int Pair)>& Before,
                               const std::function<void(int Side, int Pair, const TbufType& Block)>& After) {
  // A side that cannot run is refused before either side's first pass, not after the other's block.
  for (const TInterleavedSide& S : Sides)
    if (!Runner.CanRun(S.Index)) throw EVelmoraError(MissingDeviceText(Runner, S.Index));
  TInterleavedRun Run;
  for (std::size_t Pair = 0; Pair < Lengths.size(); ++Pair) {
    const int First = FirstSide(static_cast<int>(Pair));
    for (const int Side : {First, 1 - First}) {
      // The stop is checked before each block. A stop before the second side leaves the current
      // pair half run, and the message counts only the pairs before it.
      if (Engine.StopRequested)
        throw EVelmoraError("The run was stopped after " + std::to_string(Pair) + " of " +
                            std::to_string(Lengths.size()) + " block pairs.");
      if (Before) Before(Side, static_cast<int>(Pair));
      const TInterleavedSide& S = Sides[static_cast<std::size_t>(Side)];
      // at() throws std::out_of_range, not EVelmoraError, for an index outside the records.
      TbufType& Rec = Engine.BenchRecords.at(static_cast<std::size_t>(S.Index));
      {
        TSideScope Scope(S);
        if (!Runner.Run(S.Index, Lengths[Pair])) throw EVelmoraError(MissingDeviceText(Runner, S.Index));
      }
      // After sees the record while it is still in the engine, before it is moved out.
      if (After) After(Side, static_cast<int>(Pair), Rec);
      Run.Blocks[static_cast<std::size_t>(Side)].push_back(std::move(Rec));
      // The move leaves the record's state unspecified, so it is reset; the next block then starts
      // from an empty record.
      Rec = TbufType{};
    }
  }
  return Run;
}
