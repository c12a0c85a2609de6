/*
 * Gathers a long run's results one interval at a time. Failures, misses and skipped calls are
 * counted per interval, and the first few failures and misses are kept with their wall-clock
 * times, as are passes handed to KeepWorst. A paced run also records lateness and corrected
 * durations. EndInterval summarizes the interval, hands it to the observer, adds it to the run's
 * totals, clears it and resets the clock base and usage readings. Finish returns the totals with
 * the kept passes sorted longest first.
 */
#include "engine/long/LongRecorder.h"

#include <algorithm>
#include <chrono>

#include "engine/long/HistogramPercentile.h"
#include "platform/Counter.h"
#include "platform/LoadAverage.h"
#include "platform/Migrations.h"

namespace {

int64_t RecorderUnixUsNow() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool ShorterPass(const TPassMoment& A, const TPassMoment& B) { return A.Ticks > B.Ticks; }

}  // namespace

// A period above zero makes the run paced, and a negative Worst keeps no passes. The first
// interval ends one IntervalTicks after RunStart, and usage is read at once so that it has its
// starting readings.
TLongRecorder::TLongRecorder(const TLongRequest& Request, TLongObserver& Observer, int64_t RunStart,
                             int64_t StartUnixUs)
    : Request_(Request),
      Observer_(Observer),
      Paced_(Request.PeriodTicks > 0),
      WorstKept_(static_cast<std::size_t>(std::max(0, Request.Worst))),
      BaseReading_(RunStart),
      BaseUnixUs_(StartUnixUs),
      RunStart_(RunStart),
      IntervalStart_(RunStart),
      IntervalEnd_(RunStart + Request.IntervalTicks),
      IntervalStartUnixUs_(StartUnixUs) {
  Out_.StartedUnixUs = StartUnixUs;
  Worst_.reserve(WorstKept_);
  ReadUsage();
}

void TLongRecorder::ReadUsage() {
  UsageStart_ = platform::ReadThreadUsage();
  CpuStart_ = platform::CurrentCpu();
  LoadStart_ = platform::LoadAverage();
  MigrationsStart_ = platform::ThreadMigrations();
}

// Readings of the steady counter as UTC: the interval's base plus the ticks since, so that the
// wall clock is read once an interval, never between passes.
int64_t TLongRecorder::UnixUsOf(int64_t Reading) const noexcept {
  // A reading of 0 stands for now, so the counter is read here.
  if (Reading == 0) Reading = platform::ReadCounter();
  // 2,500,500 ticks past the base at 1e9 ticks a second is 2500.5 µs, truncated to 2500.
  const long double Us =
      static_cast<long double>(Reading - BaseReading_) * 1e6L / static_cast<long double>(Request_.TicksPerSecond);
  return BaseUnixUs_ + static_cast<int64_t>(Us);
}

void TLongRecorder::Failed(int64_t Start, uint32_t Status) {
  ++IntervalFailed_;
  // Only the run's first FirstKept failures are kept, though every failure is counted; a negative
  // FirstKept keeps none.
  if (Out_.FirstFailures.size() < static_cast<std::size_t>(std::max(0, Request_.FirstKept)))
    Out_.FirstFailures.push_back({Passes_, 0, UnixUsOf(Start), Status, IntervalIndex_, 0});
}

void TLongRecorder::KeepWorst(int64_t Start, int64_t Ticks, uint32_t Status) {
  if (WorstKept_ == 0) return;
  // ShorterPass makes the heap's front its shortest kept pass; when the heap is full, that front
  // is removed to make room for the new pass.
  if (Worst_.size() == WorstKept_) {
    std::pop_heap(Worst_.begin(), Worst_.end(), ShorterPass);
    Worst_.pop_back();
  }
  Worst_.push_back({Passes_, Ticks, UnixUsOf(Start), Status, IntervalIndex_, 0});
  std::push_heap(Worst_.begin(), Worst_.end(), ShorterPass);
}

void TLongRecorder::PacedPass(int64_t Deadline, int64_t Wake, int64_t End, int64_t Ticks, int64_t Expected) {
  // Lateness counts from the deadline, so a wake or end after Deadline gives positive ticks.
  PacedInterval_.WakeLateness.Record(Wake - Deadline);
  PacedInterval_.CompletionLateness.Record(End - Deadline);
  // HdrHistogram's expected-interval correction: a call that took longer than the period stands
  // for the calls that would have been made meanwhile, each that much less late.
  PacedInterval_.Corrected.Record(Ticks);
  // With Ticks 250 and Expected 100, this records 250, then 150, and stops at 50; an Expected of 0
  // or less records only Ticks.
  for (int64_t Missing = Ticks - Expected; Expected > 0 && Missing >= Expected; Missing -= Expected)
    PacedInterval_.Corrected.Record(Missing);
}

void TLongRecorder::Miss(int64_t Start, int64_t Late, uint64_t Skipped) {
  ++IntervalMisses_;
  IntervalSkipped_ += Skipped;
  // Misses share the FirstKept cap, and a miss's lateness goes where a pass keeps its ticks.
  if (Out_.FirstMisses.size() < static_cast<std::size_t>(std::max(0, Request_.FirstKept)))
    Out_.FirstMisses.push_back({Passes_, Late, UnixUsOf(Start), 0, IntervalIndex_, Skipped});
}

void TLongRecorder::EndInterval(int64_t Now) {
  TIntervalSummary S;
  S.Index = IntervalIndex_;
  S.StartUnixUs = IntervalStartUnixUs_;
  // The length runs from the interval's start to Now, so an interval closed off schedule reports
  // its real length.
  S.LengthTicks = Now - IntervalStart_;
  S.Count = Interval_.Count();
  S.Failed = IntervalFailed_;
  S.Misses = IntervalMisses_;
  S.Skipped = IntervalSkipped_;
  // An empty interval leaves its percentiles and maximum at their defaults.
  if (S.Count > 0) {
    S.P50 = HistogramPercentile(Interval_, 5000).Ticks;
    S.P99 = HistogramPercentile(Interval_, 9900).Ticks;
    S.P999 = HistogramPercentile(Interval_, 9990).Ticks;
    S.Max = Interval_.Max();
  }
  const platform::TThreadUsage UsageEnd = platform::ReadThreadUsage();
  S.Usage.Measured = true;
  S.Usage.CpuFirst = CpuStart_;
  S.Usage.CpuLast = platform::CurrentCpu();
  // Switches and faults are differenced only when both readings are known.
  S.Usage.CountsKnown = UsageStart_.Known && UsageEnd.Known;
  if (S.Usage.CountsKnown) {
    S.Usage.VoluntarySwitches = UsageEnd.VoluntarySwitches - UsageStart_.VoluntarySwitches;
    S.Usage.InvoluntarySwitches = UsageEnd.InvoluntarySwitches - UsageStart_.InvoluntarySwitches;
    S.Usage.MinorFaults = UsageEnd.MinorFaults - UsageStart_.MinorFaults;
  }
  S.Usage.LoadStart = LoadStart_;
  S.Usage.LoadEnd = platform::LoadAverage();
  const std::optional<int64_t> MigrationsEnd = platform::ThreadMigrations();
  // Migrations are given only when both readings exist.
  if (MigrationsStart_ && MigrationsEnd) S.Usage.Migrations = *MigrationsEnd - *MigrationsStart_;

  // The observer runs before the interval's histograms join the totals and are cleared, so it sees
  // this interval alone.
  Observer_.IntervalEnded(S, Interval_, Paced_ ? &PacedInterval_ : nullptr);
  // Past MaxIntervalsKept, summaries are only counted, yet their histograms and counts still join
  // the totals.
  if (Out_.Intervals.size() < MaxIntervalsKept)
    Out_.Intervals.push_back(S);
  else
    ++Out_.IntervalsLeftOut;
  Out_.Durations.Add(Interval_);
  Out_.Failed += IntervalFailed_;
  Out_.Misses += IntervalMisses_;
  Out_.Skipped += IntervalSkipped_;
  Interval_.Clear();
  if (Paced_) {
    Out_.Paced.WakeLateness.Add(PacedInterval_.WakeLateness);
    Out_.Paced.CompletionLateness.Add(PacedInterval_.CompletionLateness);
    Out_.Paced.Corrected.Add(PacedInterval_.Corrected);
    PacedInterval_.WakeLateness.Clear();
    PacedInterval_.CompletionLateness.Clear();
    PacedInterval_.Corrected.Clear();
  }
  IntervalFailed_ = IntervalMisses_ = IntervalSkipped_ = 0;
  ++IntervalIndex_;
  // The next interval starts where this one ended; its times from the wall clock read now.
  IntervalStart_ = Now;
  IntervalEnd_ = Now + Request_.IntervalTicks;
  // The wall clock is read once per interval, here; UnixUsOf maps later readings from this base.
  BaseReading_ = platform::ReadCounter();
  BaseUnixUs_ = RecorderUnixUsNow();
  IntervalStartUnixUs_ = UnixUsOf(Now);
  ReadUsage();
}

TLongOutcome TLongRecorder::Finish(int64_t LastEnd, bool Interrupted) {
  // RanTicks is never negative, even if LastEnd precedes RunStart.
  Out_.RanTicks = std::max<int64_t>(0, LastEnd - RunStart_);
  Out_.Interrupted = Interrupted;
  Out_.Worst = Worst_;
  // Longest first, with equal durations ordered by pass number.
  std::sort(Out_.Worst.begin(), Out_.Worst.end(), [](const TPassMoment& A, const TPassMoment& B) {
    return A.Ticks != B.Ticks ? A.Ticks > B.Ticks : A.Pass < B.Pass;
  });
  // Out_ is moved out, so it holds moved-from data after Finish.
  return std::move(Out_);
}
