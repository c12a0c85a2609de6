#pragma once
// The benchmark catalogue, the per-benchmark record and the process-wide engine state.
#include <cstdint>
#include <string>
#include <vector>

// One timed pass: counter readings in microseconds from the run's first reading.
// The duration End - Start is never stored; every consumer computes it the same way.
struct TTimedPass {
  double Start = 0.0;
  double End = 0.0;
};

inline double Duration(const TTimedPass& Pass) noexcept { return Pass.End - Pass.Start; }

// A probe times one operation. The caller zeroes both outputs; the probe prepares everything,
// reads the counter into Start, performs the one operation, reads the counter into End and
// returns its status (0 for success). A probe that fails before its start reading leaves both
// outputs at 0.
using TProbeProc = uint32_t (*)(int64_t& Start, int64_t& End);

struct TbfItem {
  TProbeProc Probe = nullptr;
  std::string Name;
};
using Tbfary = std::vector<TbfItem>;

struct TbufType {
  bool HighPriority = false;
  bool RandomDelays = false;
  bool ProcessMessages = false;
  int32_t DataWidth = 0;
  int32_t DataHeight = 0;
  int32_t FrameLeft = 0;
  int32_t FrameTop = 0;
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  int32_t MinIndex = 0;
  int32_t MaxIndex = 0;
  int32_t MinTextWidth = 0;
  int32_t AvgTextWidth = 0;
  int32_t MaxTextWidth = 0;
  int32_t LabelWidth = 0;
  double MinTime = 0.0;
  double AvgTime = 0.0;
  double MaxTime = 0.0;
  double StdDev = 0.0;
  double XScale = 0.0;
  double YScale = 0.0;
  std::string MinText;
  std::string AvgText;
  std::string MaxText;
  std::string Name;
  std::vector<TTimedPass> Passes;
  std::vector<TTimedPass> SortedPasses;
  std::vector<uint32_t> Results;
};

// Texts of the record are cut to this many characters.
inline constexpr std::size_t MaxNameLength = 255;

struct TEngineState {
  std::vector<TbufType> BenchRecords;
  int64_t PerfFrequency = 0;  // counter ticks per second
  double TickSeconds = 0.0;   // 1 / PerfFrequency
  uint32_t RandomState = 0;   // never seeded from the clock: delays and echo identifiers repeat per start
  char DecimalSeparator = '.';
  bool RunActive = false;     // a run handler is between its start and its end
  bool StopRequested = false; // the window is closing: a running run stops at its next pass
};

// Process-wide, as the window and the probes share it; tests reset it with `Engine = {};`.
extern TEngineState Engine;

// Sets PerfFrequency and TickSeconds from the counter.
void CalibrateCounter();

// The program's one random generator: state := state * 134775813 + 1 (mod 2^32).
// NextRandom gives state / 2^32 in [0, 1); RandomInt(Range) gives a whole number in [0, Range).
double NextRandom() noexcept;
uint32_t RandomInt(uint32_t Range) noexcept;
