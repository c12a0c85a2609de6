/*
 * Runs one run's passes in a child process that writes into shared memory, then copies what the
 * child finished back into the run's record. The constructor places a TIsolationBlock (the pass
 * watch and the child's outcome) in memory shared with every later child. Run maps a fresh area
 * for each run's passes and results. While the child runs, the parent waits on it, measures
 * against the watch's latest return to kill a pass that goes over the time-out, and forwards a
 * stop. KillIsolatedChild reads RunningChild, which Run sets while a child is alive.
 */
#include "IsolatedPasses.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <type_traits>

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/PassWatch.h"
#include "platform/ChildProcess.h"
#include "platform/Counter.h"
#include "platform/ErrorText.h"
#include "platform/MemoryLock.h"
#include "platform/SharedMemory.h"

namespace {

// The pid of the child under way, or -1 when there is none; it is atomic because KillIsolatedChild
// can read it from another thread.
std::atomic<int> RunningChild{-1};

// The shared memory of one run's passes, given back however the run ends.
class TSharedArea {
 public:
  explicit TSharedArea(std::size_t Bytes) : Bytes_(Bytes), Data_(platform::MapSharedMemory(Bytes)) {}
  ~TSharedArea() { platform::UnmapSharedMemory(Data_, Bytes_); }
  TSharedArea(const TSharedArea&) = delete;
  TSharedArea& operator=(const TSharedArea&) = delete;
  void* Data() const { return Data_; }

 private:
  std::size_t Bytes_;
  void* Data_;
};

}  // namespace

// What the child leaves for velmora-run beside its passes.
struct TChildOutcome {
  enum TState : int32_t { Running, Finished, Failed };
  // The parent reads the other fields only after an acquire load sees Finished or Failed, which
  // pairs with the child's release store.
  std::atomic<int32_t> State{Running};  // set last, once the rest is written
  TPassesDone Done;
  uint32_t RandomState = 0;
  char Error[1024] = {};
};
static_assert(std::is_trivially_copyable_v<TPassesDone>, "the passes' outcome crosses processes as bytes");

struct TIsolationBlock {
  TPassWatch Watch;
  TChildOutcome Outcome;
};

TIsolatedPasses::TIsolatedPasses(std::optional<double> TimeoutSeconds, std::string TimeoutText, bool Mlock)
    : Timeout_(TimeoutSeconds), TimeoutText_(std::move(TimeoutText)), Mlock_(Mlock) {
  if (!platform::ChildProcessesOffered())
    throw EVelmoraError(
        "--isolate is not offered on Windows: it runs the passes in a copy of velmora-run made at the run, and "
        "Windows makes no such copy of a process. Run without --isolate; a call that crashes then ends velmora-run.");
  void* Memory = platform::MapSharedMemory(sizeof(TIsolationBlock));
  if (Memory == nullptr) throw EVelmoraError("--isolate cannot share memory with a child process.");
  // Placement new builds the block in the shared mapping; the destructor leaves it there, so the
  // mapping stays for the rest of the process.
  Block_ = new (Memory) TIsolationBlock;
  WatchPassesIn(Block_->Watch);
}

TIsolatedPasses::~TIsolatedPasses() {
  // The watch stays where it is: an interrupt's watcher may read it up to the process's end.
}

void KillIsolatedChild() noexcept { platform::KillChildNow(RunningChild.load()); }

TPassesDone TIsolatedPasses::Run(TbufType& Rec, const TPassesJob& Job, TRunDevice* Device) {
  const std::size_t N = Rec.Passes.size();
  // The area holds N passes followed by N result words: for 1000 passes, that is 1000 ×
  // sizeof(TTimedPass) bytes of passes, then 4000 bytes of results.
  const std::size_t PassBytes = N * sizeof(TTimedPass);
  const std::size_t Bytes = PassBytes + N * sizeof(uint32_t);
  TSharedArea Area(Bytes);
  if (Area.Data() == nullptr)
    throw EVelmoraError("Out of memory: --isolate cannot share " + std::to_string(N) +
                        " passes with its child process.");
  auto* const Passes = static_cast<TTimedPass*>(Area.Data());
  auto* const Results = reinterpret_cast<uint32_t*>(static_cast<char*>(Area.Data()) + PassBytes);
  TPassWatch& Watch = Block_->Watch;
  TChildOutcome& Out = Block_->Outcome;
  // The block is reused from the previous run, so its state and error text are reset before each
  // child.
  Out.State.store(TChildOutcome::Running);
  Out.Error[0] = 0;

  int Error = 0;
  // The lambda runs in the child. Only Area and Block_ are shared with this process; anything else
  // it changes stays in the child's copy, which is why RandomState is passed back through Out.
  platform::TChild Child = platform::StartChild(
      [&]() {
        if (Mlock_) platform::LockProcessMemory({{Area.Data(), Bytes}});
        std::memset(Area.Data(), 0, Bytes);  // every page the passes write, touched before the first
        Watch.LastReturn.store(platform::ReadCounter(), std::memory_order_relaxed);  // the set-up is no pass's time
        try {
          Out.Done = Job(Passes, Results);
          Out.RandomState = Engine.RandomState;
          Out.State.store(TChildOutcome::Finished, std::memory_order_release);
        } catch (const std::exception& E) {
          // At most 1023 bytes are copied, so the last byte, zeroed when the block was built and
          // never written, still ends the text.
          std::strncpy(Out.Error, E.what(), sizeof Out.Error - 1);
          Out.RandomState = Engine.RandomState;
          Out.State.store(TChildOutcome::Failed, std::memory_order_release);
        }
        if (Device != nullptr) Device->RunEnded();  // the device state that the child's passes opened
        return 0;
      },
      Error);
  // A negative pid means no child was started; Error carries the system's code for the message.
  if (Child.Pid < 0)
    throw EVelmoraError(
        "--isolate cannot start a child process: " + platform::SystemErrorText(static_cast<uint32_t>(Error)) + ".");
  RunningChild.store(Child.Pid);

  // The time-out counts from the latest return: the pass under way started after it. A random delay
  // before the pass lies in between, so up to 1 ms more is allowed with them.
  const int64_t Limit = Timeout_
                            ? static_cast<int64_t>(std::ceil(*Timeout_ * static_cast<double>(Engine.PerfFrequency))) +
                                  (Rec.RandomDelays ? Engine.PerfFrequency / 1000 : 0)
                            : 0;
  bool Hung = false;
  bool Forwarded = false;
  platform::TChildEnd End;
  for (;;) {
    int WaitMs = -1;
    // The time-out is checked only while the child has reported no outcome; after that the loop
    // just waits for it to end.
    if (Timeout_ && Out.State.load(std::memory_order_acquire) == TChildOutcome::Running) {
      const int64_t Waited = platform::ReadCounter() - Watch.LastReturn.load(std::memory_order_relaxed);
      if (Waited >= Limit) {
        // A zero wait comes first, so a child that ended right at the limit is not reported as
        // hung.
        End = platform::WaitChild(Child, 0);
        if (End.Ended) break;
        Hung = true;
        platform::KillChild(Child);
        break;
      }
      // Waits until the limit would pass, in whole milliseconds plus one, so the next check falls
      // at or after the limit.
      WaitMs = static_cast<int>((Limit - Waited) * 1000 / Engine.PerfFrequency) + 1;
    }
    End = platform::WaitChild(Child, WaitMs);
    if (End.Ended) break;
    // An interrupt sent to velmora-run alone (not to its terminal's process group) reaches the child too.
    if (Engine.StopRequested && !Forwarded) {
      platform::InterruptChild(Child);
      Forwarded = true;
    }
  }
  RunningChild.store(-1);

  // A child counts as completed only if it was not killed, did not crash and exited with status 0,
  // which is what the lambda returns.
  const bool Completed = !Hung && !End.Crashed && End.Status == 0;
  const int32_t State = Out.State.load(std::memory_order_acquire);
  if (Completed && State == TChildOutcome::Finished) {
    Engine.RandomState = Out.RandomState;
    std::memcpy(Rec.Passes.data(), Passes, PassBytes);
    std::memcpy(Rec.Results.data(), Results, N * sizeof(uint32_t));
    return Out.Done;
  }
  // A completed child whose state is still Running falls through to the early-end path below, with
  // exit status 0 as its reason.
  if (Completed && State == TChildOutcome::Failed) {
    Engine.RandomState = Out.RandomState;
    // A stop or an error in the child leaves with the child's text, and no passes are copied.
    throw EVelmoraError(Out.Error);
  }

  const int64_t Returned = Watch.Returned.load(std::memory_order_acquire);
  const std::string Where = PassUnderWayText(Returned, Watch.Warmup);
  std::string Reason;
  if (Hung)
    Reason = Rec.Name + " " + Where + " did not return within " + TimeoutText_ + " s";
  else if (End.Crashed)
    Reason = Rec.Name + " crashed on " + Where + ": " + End.Signal;
  else
    Reason = Rec.Name + " ended its process on " + Where + " with exit status " + std::to_string(End.Status);
  DriverFailed_ = true;
  // Returned counts warm-up passes too, and only those after Warmup are timed: with Warmup 10 and
  // Returned 25, Done is 15.
  const int64_t Done = Returned > Watch.Warmup ? Returned - Watch.Warmup : 0;
  if (Done == 0) throw EVelmoraError(Reason + "; no timed pass had returned before it, so nothing was measured.");
  // Only the first Done passes and results are copied; the rest of Rec's arrays keep what they
  // held before.
  std::memcpy(Rec.Passes.data(), Passes, static_cast<std::size_t>(Done) * sizeof(TTimedPass));
  std::memcpy(Rec.Results.data(), Results, static_cast<std::size_t>(Done) * sizeof(uint32_t));
  Rec.EarlyEnd = {Reason, static_cast<int32_t>(N)};
  if (Say)
    Say(Reason + "; the " + GroupedCount(Done) +
        " passes before it are measured and written as a run that ended early.");
  TPassesDone Early;
  Early.Done = static_cast<int32_t>(Done);
  // Done is at least 1 here, so Results[Done - 1] is the status of the last timed pass that
  // returned.
  Early.LastStatus = Results[Done - 1];
  return Early;
}
