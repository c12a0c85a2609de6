#pragma once
// A long run: one benchmark called for a given time (or until it is stopped), back to back or at
// absolute deadlines of a fixed period, each pass counted into histograms of ticks instead of kept,
// so that its memory stays flat however long it runs. What it keeps beyond the histograms is
// bounded: the longest passes, the first failures and deadline misses, and one summary per interval.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Bench.h"
#include "engine/StopFlag.h"
#include "engine/long/TickHistogram.h"

struct TLongRequest {
  std::string Name;
  TProbeProc Probe = nullptr;
  int64_t TicksPerSecond = 0;  // of the counter the probe reads
  int64_t DurationTicks = 0;   // 0: until Stop is set
  int64_t IntervalTicks = 0;   // > 0: the span of each interval's summary and histogram
  int64_t PeriodTicks = 0;     // 0: back to back; else a call at each deadline start + k * period
  int32_t Warmup = 0;          // passes before the first timed one, left out of every figure
  int Worst = 100;             // the longest passes kept
  int FirstKept = 100;         // the first failures (and deadline misses, skipped periods) kept
  const TStopFlag* Stop = nullptr;
};

// One pass singled out: its number (from 1), its duration, its start as UTC µs since 1970, its
// status and the interval it fell in (from 0). For a deadline miss, Ticks is how late it ended
// (end - next deadline) and Skipped the periods that then began without a call.
struct TPassMoment {
  uint64_t Pass = 0;
  int64_t Ticks = 0;
  int64_t UnixUs = 0;
  uint32_t Status = 0;
  uint32_t Interval = 0;
  uint64_t Skipped = 0;
};

// What the thread went through over an interval, read at its ends, outside the timed passes.
struct TIntervalSummary {
  uint32_t Index = 0;
  int64_t StartUnixUs = 0;
  int64_t LengthTicks = 0;
  uint64_t Count = 0;
  uint64_t Failed = 0;
  int64_t P50 = 0, P99 = 0, P999 = 0, Max = 0;  // ticks, from the interval's histogram of durations
  uint64_t Misses = 0;                          // deadline misses (paced runs)
  uint64_t Skipped = 0;                         // periods skipped (paced runs)
  TRunUsage Usage;                              // Measured false when nothing could be read
};

// The three further distributions of a paced run, each of ticks.
struct TPacedHistograms {
  TTickHistogram WakeLateness;        // wake-up - deadline
  TTickHistogram CompletionLateness;  // end - deadline
  TTickHistogram Corrected;           // durations with the expected-interval correction
};

struct TLongOutcome {
  int64_t StartedUnixUs = 0;
  int64_t RanTicks = 0;      // from the first timed pass's start to the last one's end
  bool Interrupted = false;  // Stop ended it before its duration
  uint64_t Failed = 0;
  TTickHistogram Durations;        // every timed pass
  std::vector<TPassMoment> Worst;  // longest first
  std::vector<TPassMoment> FirstFailures;
  std::vector<TIntervalSummary> Intervals;
  uint64_t IntervalsLeftOut = 0;  // intervals beyond MaxIntervalsKept: in the interval log, not here
  // Paced runs only.
  TPacedHistograms Paced;
  uint64_t Misses = 0;
  uint64_t Skipped = 0;
  std::vector<TPassMoment> FirstMisses;
};

// The interval summaries a run keeps in memory for its files, about 200 bytes each (and as many
// again as JSON text when the run ends): a day of 10-second intervals in under 4 MB. Later ones go
// to the interval log only, and are counted.
inline constexpr std::size_t MaxIntervalsKept = 8640;

// Hears each interval as it ends, outside the timed passes, with its histograms.
class TLongObserver {
 public:
  virtual ~TLongObserver() = default;
  virtual void IntervalEnded(const TIntervalSummary& Summary, const TTickHistogram& Durations,
                             const TPacedHistograms* Paced) = 0;
};

// Runs Request until its duration is up or its stop flag is set; the conditions of the passes are
// the caller's to take before and give back after.
TLongOutcome RunLong(const TLongRequest& Request, TLongObserver& Observer);
