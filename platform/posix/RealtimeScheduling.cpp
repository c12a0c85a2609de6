/*
 * Switches the caller, given as id 0, to SCHED_FIFO at a checked priority, and can later put back
 * the policy and parameters it had before. The saved values and the flag are shared by the two
 * calls, so RestoreScheduling does nothing unless a switch succeeded.
 */
#include "RealtimeScheduling.h"

#include <sched.h>

#include <cerrno>

#include "ErrorText.h"

namespace platform {

const TRealtimePolicy RealtimePolicy = {"SCHED_FIFO", "under SCHED_FIFO at this priority", 1, 99};

namespace {
int SavedPolicy = SCHED_OTHER;
sched_param SavedParam{};
bool Changed = false;
}  // namespace

std::string SetFifoScheduling(int Priority) {
  // The bounds come from the system, so a priority out of range gets a message naming them before
  // anything changes.
  const int Lowest = sched_get_priority_min(SCHED_FIFO), Highest = sched_get_priority_max(SCHED_FIFO);
  if (Priority < Lowest || Priority > Highest)
    return SystemErrorText(EINVAL) + " (SCHED_FIFO priorities run from " + std::to_string(Lowest) + " to " +
           std::to_string(Highest) + ")";
  // The old policy and parameters are read before the switch; if either read fails, nothing is
  // changed.
  const int Policy = sched_getscheduler(0);
  sched_param Was{};
  if (Policy < 0 || sched_getparam(0, &Was) != 0) return SystemErrorText(static_cast<uint32_t>(errno));
  sched_param Fifo{};
  Fifo.sched_priority = Priority;
  if (sched_setscheduler(0, SCHED_FIFO, &Fifo) != 0) {
    const int Error = errno;
    std::string Text = SystemErrorText(static_cast<uint32_t>(Error));
    if (Error == EPERM)
      Text += " (needs CAP_SYS_NICE, root or an RLIMIT_RTPRIO of at least " + std::to_string(Priority) + ")";
    return Text;
  }
  // Saved only once the switch has succeeded.
  SavedPolicy = Policy;
  SavedParam = Was;
  Changed = true;
  return "";
}

void RestoreScheduling() noexcept {
  if (!Changed) return;
  sched_setscheduler(0, SavedPolicy, &SavedParam);
  Changed = false;
}

}  // namespace platform
