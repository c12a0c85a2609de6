#pragma once
// Two sides run in alternating blocks within one session, A B B A A B B A ..., so that a steady
// drift of the machine meets both sides alike. Each block is a run of its own (every figure, export
// and log works per block and per side, what the machine did meanwhile included).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Bench.h"

// 1,000 passes: long enough that a block holds p99 with ten passes above it, short enough (40 ms of
// a 40 µs call) that the machine drifts little between a block and its partner.
inline constexpr int32_t DefaultBlockPasses = 1000;

struct TInterleavedSide {
  int Index = -1;               // the benchmark's index in the list
  std::function<void()> Enter;  // before each of its blocks (binds its device library); may be empty
  std::function<void()> Leave;  // after each of its blocks, however it ends; must not throw
};

// The blocks of one side: Passes passes in blocks of BlockPasses, the last one the remainder.
std::vector<int32_t> BlockLengths(int32_t Passes, int32_t BlockPasses = DefaultBlockPasses);
// Which side (0 A, 1 B) runs first in pair Pair: A in even pairs, B in odd ones.
int FirstSide(int Pair) noexcept;

// Who runs the blocks, the benchmarks known by their index in the list.
struct TBlockRunner {
  std::function<std::string(int Index)> Name;
  std::function<bool(int Index)> CanRun;  // its device is present
  // Runs Passes passes of the benchmark into its record, Engine.BenchRecords[Index]; false when it
  // was refused because its device is missing.
  std::function<bool(int Index, int32_t Passes)> Run;
};

struct TInterleavedRun {
  std::array<std::vector<TbufType>, 2> Blocks;  // each side's blocks in the order run
};

// Runs pair k of Lengths[k] passes per side for every k, each block with Runner, and takes each
// block's record out of the engine's records. Before(Side, Pair) is called before each block (for
// progress), After(Side, Pair, Record) after it with its record. A side whose device is missing is
// refused before the first pass; that, an error or a stop leaves as EVelmoraError.
TInterleavedRun RunInterleaved(const TBlockRunner& Runner, const std::array<TInterleavedSide, 2>& Sides,
                               const std::vector<int32_t>& Lengths,
                               const std::function<void(int Side, int Pair)>& Before = {},
                               const std::function<void(int Side, int Pair, const TbufType& Block)>& After = {});
