#pragma once
// velmora-run's --isolate: each run's warm-up and timed passes in a child process, so that a call
// that crashes, or a pass that does not return within --pass-timeout, ends that run early instead
// of the program. The child writes its passes into memory it shares with velmora-run; those that
// returned before the crash or the time-out come back as a run that ended early (Rec.EarlyEnd).
// The child inherits the priority, processor and scheduling that the run took; locked memory is
// taken again there, as a child does not inherit it.
#include <functional>
#include <optional>
#include <string>

#include "engine/RunRequest.h"

struct TIsolationBlock;

class TIsolatedPasses {
 public:
  // Shares the pass watch with the children to come (WatchPassesIn). Throws EVelmoraError when the
  // system has no child processes to offer (Windows) or refuses the shared memory.
  TIsolatedPasses(std::optional<double> TimeoutSeconds, std::string TimeoutText, bool Mlock);
  ~TIsolatedPasses();
  TIsolatedPasses(const TIsolatedPasses&) = delete;
  TIsolatedPasses& operator=(const TIsolatedPasses&) = delete;

  // Says a run's early end as it happens (on standard error, also under --quiet).
  std::function<void(const std::string&)> Say;

  // Runs Job in a child process and fills Rec's arrays with what it measured. A crash or a pass over
  // the time-out: the passes before it, with Rec.EarlyEnd set; none before it, EVelmoraError with
  // the reason. A stop or an error in the child leaves as EVelmoraError with the child's text.
  // Device is the run's: the child closes the run state that its passes opened.
  TPassesDone Run(TbufType& Rec, const TPassesJob& Job, TRunDevice* Device);
  // A run ended early here, or a call failed before any pass returned.
  bool DriverFailed() const { return DriverFailed_; }

 private:
  TIsolationBlock* Block_ = nullptr;
  std::optional<double> Timeout_;
  std::string TimeoutText_;
  bool Mlock_;
  bool DriverFailed_ = false;
};

// Ends the child of the isolated run under way at once, if there is one; safe from any thread.
void KillIsolatedChild() noexcept;
