/*
 * Measures side A against side B in alternating blocks by building a TBlockRunner and a set of
 * TInterleavedHooks over the shared Host, then handing both to MeasureInterleaved with the
 * per-block pass counts from BlockLengths. Without a library, side B is the benchmark at IndexB;
 * with one, side B reruns IndexA, with hooks that call the library's Enter and Leave. The hooks
 * clear the stopped text and announce each block on the host, close its progress with Finished,
 * and report pooling. Host.Finished is called once more after the whole measurement.
 */
#include "VersusMeasurement.h"

#include "CatalogueRun.h"
#include "Measurement.h"
#include "devices/Devices.h"
#include "devices/Probes.h"

TVersusMeasurement MeasureVersus(TTerminalHost& Host, const TRunRequest& Base, int IndexA, int IndexB,
                                 TVersusLibrary* Library, int32_t Passes, int32_t BlockPasses) {
  TInterleavedSide B{IndexB, {}, {}};
  // With a library, IndexB is not used: both sides time the same benchmark, and only B's hooks
  // enter and leave the library.
  if (Library != nullptr) B = {IndexA, [Library] { Library->Enter(); }, [Library] { Library->Leave(); }};
  const std::vector<int32_t> Lengths = BlockLengths(Passes, BlockPasses);
  const auto KindOf = [](int Index) { return Registrations.at(static_cast<std::size_t>(Index)).Kind; };
  const auto NameOf = [](int Index) { return std::string(Registrations.at(static_cast<std::size_t>(Index)).Name); };
  TBlockRunner Runner;
  Runner.Name = NameOf;
  Runner.CanRun = [&Base](int Index) {
    const TRunRequest Request = CatalogueRequest(Base, Index);
    return DeviceAvailable(Request.Name) && Request.Probe != nullptr;
  };
  Runner.Run = [&Base, &Host](int Index, int32_t BlockLength) {
    TRunRequest Block = Base;
    Block.Passes = BlockLength;
    return RunCatalogued(Block, Index, Host);
  };
  TInterleavedHooks Hooks;
  Hooks.BlockStarting = [&](int Side, int Pair) {
    Host.StoppedText.clear();
    // Pair counts from zero, so the first pair reads "block pair 1 of N", where N is the number of
    // block lengths.
    Host.Began(NameOf(Side == 0 ? IndexA : B.Index) + (Side == 0 ? " (A)" : " (B)") + ", block pair " +
               std::to_string(Pair + 1) + " of " + std::to_string(Lengths.size()));
  };
  Hooks.BlockEnded = [&Host](int, int) { Host.Finished(); };
  Hooks.Granted = [&Host](int, const TbufType& Block) { return Host.Taken[Block.Name]; };
  Hooks.Pooling = [&Host](const TBenchmarkResult& Side) {
    Host.Finished();
    AnnouncePooling(Host, Side);
  };
  TVersusMeasurement M = MeasureInterleaved(Host, Runner, {TInterleavedSide{IndexA, {}, {}}, B},
                                            {KindOf(IndexA), KindOf(B.Index)}, Lengths, Hooks);
  Host.Finished();
  return M;
}
