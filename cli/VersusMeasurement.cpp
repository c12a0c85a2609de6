#include "VersusMeasurement.h"

#include "Measurement.h"
#include "devices/Probes.h"

TVersusMeasurement MeasureVersus(TTerminalHost& Host, int IndexA, int IndexB, TVersusLibrary* Library, int32_t Passes,
                                 int32_t BlockPasses) {
  TInterleavedSide B{IndexB, {}, {}};
  if (Library != nullptr) B = {IndexA, [Library] { Library->Enter(); }, [Library] { Library->Leave(); }};
  const std::vector<int32_t> Lengths = BlockLengths(Passes, BlockPasses);
  const auto KindOf = [](int Index) { return Registrations.at(static_cast<std::size_t>(Index)).Kind; };
  TInterleavedHooks Hooks;
  Hooks.BlockStarting = [&](int Side, int Pair) {
    Host.StoppedText.clear();
    Host.Began(Host.ItemName(Side == 0 ? IndexA : B.Index) + (Side == 0 ? " (A)" : " (B)") + ", block pair " +
               std::to_string(Pair + 1) + " of " + std::to_string(Lengths.size()));
  };
  Hooks.BlockEnded = [&Host](int, int) { Host.Finished(); };
  Hooks.Granted = [&Host](int, const TbufType& Block) { return Host.Taken[Block.Name]; };
  Hooks.Pooling = [&Host](const TBenchmarkResult& Side) {
    Host.Finished();
    AnnouncePooling(Host, Side);
  };
  TVersusMeasurement M = MeasureInterleaved(Host, {TInterleavedSide{IndexA, {}, {}}, B},
                                            {KindOf(IndexA), KindOf(B.Index)}, Lengths, Hooks);
  Host.Finished();
  return M;
}
