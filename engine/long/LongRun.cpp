#include "engine/long/LongRun.h"

#include <chrono>
#include <climits>

#include "engine/PassWatch.h"
#include "engine/long/LongRecorder.h"
#include "platform/Counter.h"
#include "platform/DeadlineWait.h"

namespace {

int64_t LongRunUnixUsNow() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool StopAsked(const TLongRequest& R) noexcept { return R.Stop != nullptr && *R.Stop; }

// The watch hears of each return, so that an interrupt can say which call has not returned.
void LongReturned(TPassWatch& Watch, int64_t Calls, int64_t At) noexcept {
  Watch.LastReturn.store(At, std::memory_order_relaxed);
  Watch.Returned.store(Calls, std::memory_order_release);
}

struct TLongWatchEnd {
  ~TLongWatchEnd() { PassWatch().End(); }
};

struct TLongLoopEnd {
  int64_t Last = 0;
  bool Interrupted = false;
};

// Calls back to back; everything per pass but the probe call lies outside its two readings.
TLongLoopEnd BackToBackLoop(const TLongRequest& R, TLongRecorder& Rec, int64_t RunStart, int64_t Deadline,
                            int64_t Calls) {
  TPassWatch& Watch = PassWatch();
  const TProbeProc Probe = R.Probe;
  TLongLoopEnd End{RunStart, false};
  for (;;) {
    int64_t Start = 0, Stop = 0;
    const uint32_t Status = Probe(Start, Stop);
    Rec.Pass(Start, Stop, Status);
    End.Last = Stop != 0 ? Stop : platform::ReadCounter();
    LongReturned(Watch, ++Calls, End.Last);
    if (StopAsked(R)) {
      End.Interrupted = true;
      return End;
    }
    if (End.Last >= Deadline) return End;
    if (Rec.IntervalDue(End.Last)) Rec.EndInterval(End.Last);
  }
}

// Calls at the deadlines RunStart + k * period. A call that ends after the next deadline is a
// miss: the next call is at the first deadline that has not passed yet, and the periods that began
// meanwhile without a call are counted as skipped, never passed over in silence.
TLongLoopEnd PacedLoop(const TLongRequest& R, TLongRecorder& Rec, int64_t RunStart, int64_t Deadline, int64_t Calls) {
  TPassWatch& Watch = PassWatch();
  const TProbeProc Probe = R.Probe;
  const int64_t Period = R.PeriodTicks;
  TLongLoopEnd End{RunStart, false};
  for (int64_t Due = RunStart + Period;;) {
    while (!platform::WaitUntilCounter(Due)) {
      if (StopAsked(R)) {
        End.Interrupted = true;
        return End;
      }
    }
    const int64_t Wake = platform::ReadCounter();
    int64_t Start = 0, Stop = 0;
    const uint32_t Status = Probe(Start, Stop);
    Rec.Pass(Start, Stop, Status);
    End.Last = Stop != 0 ? Stop : platform::ReadCounter();
    Rec.PacedPass(Due, Wake, End.Last, Stop - Start, Period);
    const int64_t Next = Due + Period;
    if (End.Last > Next) {
      const int64_t Periods = (End.Last - Due) / Period + 1;  // Due + Periods * Period lies ahead
      Rec.Miss(Start, End.Last - Next, static_cast<uint64_t>(Periods - 1));
      Due += Periods * Period;
    } else {
      Due = Next;
    }
    LongReturned(Watch, ++Calls, End.Last);
    if (StopAsked(R)) {
      End.Interrupted = true;
      return End;
    }
    if (End.Last >= Deadline) return End;
    if (Rec.IntervalDue(End.Last)) Rec.EndInterval(End.Last);
  }
}

}  // namespace

TLongOutcome RunLong(const TLongRequest& Request, TLongObserver& Observer) {
  TPassWatch& Watch = PassWatch();
  Watch.Begin(Request.Name, Request.Warmup, 0, platform::ReadCounter());
  TLongWatchEnd WatchEnd;
  int64_t Calls = 0;
  for (int32_t I = 0; I < Request.Warmup && !StopAsked(Request); ++I) {
    int64_t Start = 0, Stop = 0;
    Request.Probe(Start, Stop);
    LongReturned(Watch, ++Calls, Stop != 0 ? Stop : platform::ReadCounter());
  }
  const int64_t RunStart = platform::ReadCounter();
  TLongRecorder Rec(Request, Observer, RunStart, LongRunUnixUsNow());
  if (StopAsked(Request)) {
    Rec.EndInterval(RunStart);
    return Rec.Finish(RunStart, true);
  }
  const int64_t Deadline = Request.DurationTicks > 0 ? RunStart + Request.DurationTicks : INT64_MAX;
  const TLongLoopEnd End = Request.PeriodTicks > 0 ? PacedLoop(Request, Rec, RunStart, Deadline, Calls)
                                                   : BackToBackLoop(Request, Rec, RunStart, Deadline, Calls);
  Rec.EndInterval(End.Last);
  return Rec.Finish(End.Last, End.Interrupted);
}
