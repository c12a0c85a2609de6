#pragma once
// The real-time scheduling a run can ask for (velmora-run's --fifo). Linux: the first-in first-out
// policy, SCHED_FIFO, for the calling thread through sched_setscheduler, priorities 1 to 99; it
// needs CAP_SYS_NICE (root holds it) or an RLIMIT_RTPRIO that allows the priority. Windows has no
// such policy: its nearest is the real-time priority class of the process (REALTIME_PRIORITY_CLASS)
// with the calling thread at one of that class's levels, 16 to 31 in Windows's own numbering of
// base priorities (24 is the class's normal level, 31 time-critical). Windows gives a process that
// lacks the privilege to raise scheduling priority (SeIncreaseBasePriorityPrivilege, which
// administrators hold) the high class instead, and says it succeeded: the class is read back, and
// anything but the real-time class is a refusal.
#include <string>

namespace platform {

struct TRealtimePolicy {
  const char* Name;   // as the system names it: "SCHED_FIFO", "REALTIME_PRIORITY_CLASS"
  const char* Taken;  // what a run is put under, for a help text: "under SCHED_FIFO at this priority"
  int Lowest;         // the priorities it takes
  int Highest;
};
extern const TRealtimePolicy RealtimePolicy;

// Puts the calling thread under the policy at Priority, after noting the scheduling it had. Gives ""
// when the system granted it, else its reason in words.
std::string SetFifoScheduling(int Priority);
// Gives the thread (and on Windows the process) back the scheduling it had before
// SetFifoScheduling; does nothing when that was not granted.
void RestoreScheduling() noexcept;

}  // namespace platform
