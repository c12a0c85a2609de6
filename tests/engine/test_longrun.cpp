// Guards the long run: passes lost or counted twice between intervals, a run that outlives its
// duration or ignores its stop flag, the wrong passes kept as the longest or as the first failures,
// and a paced call that overruns its period without being counted as a miss with its skipped periods.
#include <gtest/gtest.h>

#include <vector>

#include "engine/long/LongRun.h"
#include "platform/Counter.h"

namespace long_run_test {

// A probe on a clock of its own: call K ends 10 ms of that clock after call K - 1 and lasts
// 1,000 + K ticks, or 50,000 + K for every tenth call from the seventh; calls 3 and 50 fail.
struct TScript {
  int64_t Clock = 0;
  int64_t Calls = 0;
  int64_t StopAt = 0;  // sets Stop at this call
  TStopFlag Stop;
};
TScript Script;

uint32_t ScriptedProbe(int64_t& Start, int64_t& End) {
  if (Script.Clock == 0) Script.Clock = platform::ReadCounter();
  const int64_t K = ++Script.Calls;
  Script.Clock += platform::CounterFrequency / 100;
  End = Script.Clock;
  Start = End - ((K % 10 == 7 ? 50'000 : 1'000) + K);
  if (K == Script.StopAt) Script.Stop = true;
  return K == 3 || K == 50 ? 9u : 0u;
}

class TRecordingObserver : public TLongObserver {
 public:
  std::vector<TIntervalSummary> Heard;
  uint64_t Counted = 0;
  void IntervalEnded(const TIntervalSummary& S, const TTickHistogram& Durations, const TPacedHistograms*) override {
    Heard.push_back(S);
    Counted += Durations.Count();
  }
};

class LongRunTest : public ::testing::Test {
 protected:
  void SetUp() override { Script = {}; }
  TLongRequest Request() const {
    TLongRequest R;
    R.Name = "scripted";
    R.Probe = ScriptedProbe;
    R.TicksPerSecond = platform::CounterFrequency;
    R.DurationTicks = platform::CounterFrequency;       // 100 calls of the script's clock
    R.IntervalTicks = platform::CounterFrequency / 10;  // 10 calls each
    R.Worst = 5;
    R.Stop = &Script.Stop;
    return R;
  }
};

TEST_F(LongRunTest, CountsEachPassOnceKeepsTheLongestAndTheFirstFailures) {
  TRecordingObserver Observer;
  const TLongOutcome O = RunLong(Request(), Observer);
  EXPECT_FALSE(O.Interrupted);
  EXPECT_EQ(O.Durations.Count(), 100u);
  EXPECT_EQ(Observer.Counted, 100u);
  EXPECT_EQ(O.Durations.Min(), 1'001);
  EXPECT_EQ(O.Durations.Max(), 50'097);
  EXPECT_EQ(O.Failed, 2u);
  ASSERT_EQ(O.FirstFailures.size(), 2u);
  EXPECT_EQ(O.FirstFailures[0].Pass, 3u);
  EXPECT_EQ(O.FirstFailures[1].Pass, 50u);
  EXPECT_EQ(O.FirstFailures[1].Status, 9u);
  EXPECT_EQ(O.FirstFailures[1].Interval, 4u);
  std::vector<uint64_t> Worst;
  for (const TPassMoment& M : O.Worst) Worst.push_back(M.Pass);
  EXPECT_EQ(Worst, (std::vector<uint64_t>{97, 87, 77, 67, 57}));
  EXPECT_EQ(O.Worst.front().Ticks, 50'097);
  EXPECT_EQ(O.Worst.front().Interval, 9u);
  ASSERT_EQ(O.Intervals.size(), 10u);
  ASSERT_EQ(Observer.Heard.size(), 10u);
  for (std::size_t I = 0; I < O.Intervals.size(); ++I) {
    EXPECT_EQ(O.Intervals[I].Index, I);
    EXPECT_EQ(O.Intervals[I].Count, 10u) << I;
    EXPECT_EQ(O.Intervals[I].Max, 50'000 + static_cast<int64_t>(10 * I + 7)) << I;
    EXPECT_EQ(O.Intervals[I].Failed, I == 0 || I == 4 ? 1u : 0u) << I;
  }
}

TEST_F(LongRunTest, StopsAtTheFlagWithItsPassesCounted) {
  Script.StopAt = 30;
  TRecordingObserver Observer;
  const TLongOutcome O = RunLong(Request(), Observer);
  EXPECT_TRUE(O.Interrupted);
  EXPECT_EQ(O.Durations.Count(), 30u);
  EXPECT_EQ(Observer.Counted, 30u);
  EXPECT_EQ(O.Intervals.size(), 3u);
}

TEST_F(LongRunTest, LeavesTheWarmUpOutOfEveryFigure) {
  TLongRequest R = Request();
  R.Warmup = 4;
  TRecordingObserver Observer;
  const TLongOutcome O = RunLong(R, Observer);
  EXPECT_EQ(static_cast<uint64_t>(Script.Calls), O.Durations.Count() + 4);
  // The script's call 3 was a warm-up pass; its call 50 is the 46th timed pass.
  ASSERT_EQ(O.FirstFailures.size(), 1u);
  EXPECT_EQ(O.FirstFailures[0].Pass, 46u);
}

// Paced on the real clock: every period is 20 ms, and the third call spins 65 ms, ending after the
// deadlines of the fourth, fifth and sixth calls at least.
int64_t PacedCalls = 0;
uint32_t SlowThirdProbe(int64_t& Start, int64_t& End) {
  Start = platform::ReadCounter();
  if (++PacedCalls == 3)
    while (platform::ReadCounter() - Start < platform::CounterFrequency / 1000 * 65) {
    }
  End = platform::ReadCounter();
  return 0;
}

TEST(PacedLongRun, CountsAnOverrunAsAMissWithTheSkippedPeriods) {
  PacedCalls = 0;
  TLongRequest R;
  R.Name = "paced";
  R.Probe = SlowThirdProbe;
  R.TicksPerSecond = platform::CounterFrequency;
  R.DurationTicks = platform::CounterFrequency * 3 / 10;
  R.IntervalTicks = platform::CounterFrequency;
  R.PeriodTicks = platform::CounterFrequency / 50;
  TRecordingObserver Observer;
  const TLongOutcome O = RunLong(R, Observer);
  EXPECT_GE(O.Misses, 1u);
  EXPECT_GE(O.Skipped, 3u);
  const TPassMoment* Third = nullptr;
  for (const TPassMoment& M : O.FirstMisses)
    if (M.Pass == 3) Third = &M;
  ASSERT_NE(Third, nullptr);
  // At least the three deadlines it outlasted; more where a busy machine woke it late. The periods
  // skipped are those that began before it ended: one, and one for each whole period it ended late.
  EXPECT_GE(Third->Skipped, 3u);
  EXPECT_EQ(Third->Skipped, static_cast<uint64_t>(Third->Ticks / R.PeriodTicks) + 1);
  EXPECT_EQ(O.Durations.Count(), static_cast<uint64_t>(PacedCalls));
  EXPECT_EQ(O.Paced.WakeLateness.Count(), O.Durations.Count());
  EXPECT_EQ(O.Paced.CompletionLateness.Count(), O.Durations.Count());
  // The 65 ms call stands for itself and at least for the calls of 45 ms and 25 ms that waited
  // behind it (more where another call was held up longer than a period).
  EXPECT_GE(O.Paced.Corrected.Count(), O.Durations.Count() + 2);
  EXPECT_GE(O.Paced.CompletionLateness.Max(), platform::CounterFrequency / 1000 * 65);
}

}  // namespace long_run_test
