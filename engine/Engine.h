#pragma once
// The process-wide engine state: the benchmark records, the counter's calibration, the random
// generator's state and the run flags.
#include <cstdint>
#include <string>
#include <vector>

#include "Bench.h"
#include "StopFlag.h"

// What "Run All Benchmarks" did with a benchmark.
enum class TSweepStep {
  Ran,
  Refused,     // its device is missing
  Failed,      // its run ended in an error, which ended the sweep
  NotReached,  // the sweep ended before it
};

struct TEngineState {
  std::vector<TbufType> BenchRecords;
  int64_t PerfFrequency = 0;  // counter ticks per second
  double TickSeconds = 0.0;   // 1 / PerfFrequency
  uint32_t RandomState = 0;   // never seeded from the clock: delays and echo identifiers repeat per start
  char DecimalSeparator = '.';
  bool RunActive = false;             // a run handler is between its start and its end
  TStopFlag StopRequested;            // the window is closing, or Ctrl-C: a running run stops at its next pass
  std::vector<TSweepStep> LastSweep;  // the last "Run All Benchmarks", by list index; empty before one
  std::string MachineName;            // what exports and the measured-alike check call this machine; "": its host name
};

// Process-wide, as the window and the probes share it; tests reset it with `Engine = {};`.
extern TEngineState Engine;

// Sets PerfFrequency and TickSeconds from the counter.
void CalibrateCounter();

// The program's one random generator: state := state * 134775813 + 1 (mod 2^32).
// NextRandom gives state / 2^32 in [0, 1); RandomInt(Range) gives a whole number in [0, Range).
double NextRandom() noexcept;
uint32_t RandomInt(uint32_t Range) noexcept;
