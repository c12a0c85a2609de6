#pragma once
// What a long run keeps of its passes, between the timed spans: the interval's histograms, the
// longest passes, the first failures and misses, and each interval's summary as it ends.
#include <cstdint>
#include <optional>

#include "engine/long/LongRun.h"
#include "platform/Usage.h"

class TLongRecorder {
 public:
  // RunStart: the counter reading the run's clock starts from, read together with StartUnixUs.
  TLongRecorder(const TLongRequest& Request, TLongObserver& Observer, int64_t RunStart, int64_t StartUnixUs);

  // A timed pass: Start and End its counter readings (0 where the probe failed before reading).
  void Pass(int64_t Start, int64_t End, uint32_t Status) {
    ++Passes_;
    const int64_t Ticks = End - Start;
    Interval_.Record(Ticks);
    if (Status != 0) Failed(Start, Status);
    if (Worst_.size() < WorstKept_ || Ticks > Worst_.front().Ticks) KeepWorst(Start, Ticks, Status);
  }
  // A paced pass beyond its duration: the lateness of its wake-up and its end against Deadline,
  // and Expected the period, for the corrected durations. Call after Pass.
  void PacedPass(int64_t Deadline, int64_t Wake, int64_t End, int64_t Ticks, int64_t Expected);
  // A call that ended Late ticks after the next deadline, Skipped periods then begun without a call.
  void Miss(int64_t Start, int64_t Late, uint64_t Skipped);

  uint64_t Passes() const noexcept { return Passes_; }
  // Whether Now (a counter reading) lies past the interval's end.
  bool IntervalDue(int64_t Now) const noexcept { return Now >= IntervalEnd_; }
  // Ends the interval under way at Now: its summary kept and heard, its histograms added to the run's.
  void EndInterval(int64_t Now);
  // The outcome, once the last interval has ended.
  TLongOutcome Finish(int64_t LastEnd, bool Interrupted);

 private:
  int64_t UnixUsOf(int64_t Reading) const noexcept;
  void Failed(int64_t Start, uint32_t Status);
  void KeepWorst(int64_t Start, int64_t Ticks, uint32_t Status);
  void ReadUsage();

  const TLongRequest& Request_;
  TLongObserver& Observer_;
  const bool Paced_;
  const std::size_t WorstKept_;
  TLongOutcome Out_;
  uint64_t Passes_ = 0;
  // The clock of pass times: a counter reading and the UTC time at it, taken again at each interval.
  int64_t BaseReading_ = 0;
  int64_t BaseUnixUs_ = 0;
  int64_t RunStart_ = 0;
  int64_t IntervalStart_ = 0;
  int64_t IntervalEnd_ = 0;
  uint32_t IntervalIndex_ = 0;
  int64_t IntervalStartUnixUs_ = 0;
  uint64_t IntervalFailed_ = 0;
  uint64_t IntervalMisses_ = 0;
  uint64_t IntervalSkipped_ = 0;
  TTickHistogram Interval_;
  TPacedHistograms PacedInterval_;
  std::vector<TPassMoment> Worst_;  // a heap whose front is the shortest kept
  // What the thread had been through at the interval's start.
  platform::TThreadUsage UsageStart_;
  int CpuStart_ = -1;
  std::optional<double> LoadStart_;
  std::optional<int64_t> MigrationsStart_;
};
