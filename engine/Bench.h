#pragma once
// The per-benchmark record (what the latest run measured, its statistics, and the chart layout
// that the graph layout writes into it), the probe contract and what a run measured of itself.
// The catalogue of the seventeen benchmarks is in devices/Probes.cpp.
#include <cstdint>
#include <optional>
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

// What a run measured about itself outside the timed region: at the first and after the last pass.
struct TRunUsage {
  bool Measured = false;          // false until a run's loop has ended
  int CpuFirst = -1;              // processor before the first pass, -1 when unknown
  int CpuLast = -1;               // processor after the last pass
  int64_t VoluntarySwitches = 0;  // context switches over the loop
  int64_t InvoluntarySwitches = 0;
  int64_t MinorFaults = 0;  // minor page faults over the loop
  bool CountsKnown = true;  // false when the system cannot tell the three counts (left at zero)
  // What else the machine did meanwhile, where the system tells it: the one-minute load average
  // before the first pass and after the last, and the thread's moves to another processor.
  std::optional<double> LoadStart = std::nullopt;
  std::optional<double> LoadEnd = std::nullopt;
  std::optional<int64_t> Migrations = std::nullopt;
  // Where the system counts page faults only for the whole process (Windows), that count over the
  // loop, soft and hard faults alike.
  std::optional<int64_t> ProcessPageFaults = std::nullopt;
};

// Why a run's passes ended before all of them ran (a crash of the call, a pass that did not return
// within its time), with the count asked for; no reason when every pass ran.
struct TEarlyEnd {
  std::string Reason;
  int32_t PassesAsked = 0;
  bool Ended() const noexcept { return !Reason.empty(); }
};

struct TbufType {
  bool HighPriority = false;      // asked for with "High Process Priority"
  bool PriorityObtained = false;  // the system granted the high process priority the run asked for
  int64_t StartedUnixMs = 0;      // wall-clock time of the run's start, ms since 1970 UTC
  TRunUsage Usage;
  TEarlyEnd EarlyEnd;  // the arrays then hold the passes that returned before it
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

// The record's three arrays have one entry per pass. A run that ended early can leave them apart:
// a reader then takes the record as having no passes (summarised as empty, exported without rows)
// rather than read out of bounds.
inline bool Consistent(const TbufType& Rec) noexcept {
  return Rec.SortedPasses.size() == Rec.Passes.size() && Rec.Results.size() == Rec.Passes.size();
}

// Texts of the record are cut to this many characters.
inline constexpr std::size_t MaxNameLength = 255;

// The chart's margin in pixels: the data area starts this far from the pane's left edge and its
// base line lies this far below the data height. The pass count that follows the chart's width
// uses it too.
inline constexpr int32_t ChartMargin = 50;
