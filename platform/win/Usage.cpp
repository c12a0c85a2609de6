#include "Usage.h"

#include <windows.h>

namespace platform {

// Windows keeps no per-thread count of page faults or of voluntary and involuntary switches
// that a program can read through the documented interface: unknown, as the header allows.
TThreadUsage ReadThreadUsage() noexcept { return {false, 0, 0, 0}; }

int CurrentCpu() noexcept { return static_cast<int>(GetCurrentProcessorNumber()); }

}  // namespace platform
