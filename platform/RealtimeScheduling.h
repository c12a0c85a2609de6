#pragma once
// The first-in first-out real-time policy for the calling thread. Linux: SCHED_FIFO through
// sched_setscheduler, which needs CAP_SYS_NICE (root holds it) or an RLIMIT_RTPRIO that allows
// the priority. Windows has no such policy: it is always refused there.
#include <string>

namespace platform {

// Puts the calling thread under SCHED_FIFO at Priority (1 to 99 on Linux), after noting the policy
// and priority it had. Gives "" when the system granted it, else its reason in words.
std::string SetFifoScheduling(int Priority);
// Gives the thread back the policy and priority it had before SetFifoScheduling; does nothing when
// that was not granted.
void RestoreScheduling() noexcept;

}  // namespace platform
