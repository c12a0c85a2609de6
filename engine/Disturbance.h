#pragma once
// What else the machine did while a stretch of passes ran (a repeat, a block): the load at its start
// and end, the thread's context switches and its moves between processors. Read outside the timed
// loop, before the stretch and after it.
#include <cstdint>
#include <optional>

#include "Bench.h"

struct TDisturbance {
  std::optional<double> LoadStart;  // one-minute load average, where the system tells it
  std::optional<double> LoadEnd;
  bool SwitchesKnown = false;
  int64_t VoluntarySwitches = 0;
  int64_t InvoluntarySwitches = 0;
  std::optional<int64_t> Migrations;  // moves to another processor
  double Seconds = 0.0;               // from the first pass's start to the last pass's end
};

// The readings taken before a stretch.
struct TDisturbanceStart {
  std::optional<double> Load;
  std::optional<int64_t> Migrations;
};
TDisturbanceStart DisturbanceStart() noexcept;
// The stretch that Rec's run (its switches, its passes' span) was, since Start.
TDisturbance DisturbanceEnd(const TDisturbanceStart& Start, const TbufType& Rec) noexcept;

// Disturbed: the thread moved to another processor, or the system took the processor from it more
// than once per 100 ms of passes on average, or the load at its start or end was at least the number
// of processors (other work was waiting for one). Unknown readings count as undisturbed.
bool Disturbed(const TDisturbance& D, int LogicalCpus) noexcept;
