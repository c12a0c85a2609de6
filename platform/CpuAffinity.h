#pragma once
// Running the calling thread on one processor. POSIX systems: the thread's affinity mask
// (sched_setaffinity); Windows: SetThreadAffinityMask.
#include <string>

namespace platform {

// Keeps the calling thread on processor Cpu (counted from 0), after noting the processors it was
// allowed before. Gives "" when the system granted it, else its reason in words (a processor that
// is not there, or that the thread may not use).
std::string PinThreadToCpu(int Cpu);
// Gives the thread back the processors it had before PinThreadToCpu; does nothing when it was not
// pinned.
void UnpinThread() noexcept;

}  // namespace platform
