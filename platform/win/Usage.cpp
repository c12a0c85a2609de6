#include "Usage.h"

#include <windows.h>

namespace platform {

// Windows keeps no per-thread count of page faults or of voluntary and involuntary switches
// that a program can read through the documented interface: all zero, as the header allows.
TThreadUsage ReadThreadUsage() noexcept { return {}; }

int CurrentCpu() noexcept { return static_cast<int>(GetCurrentProcessorNumber()); }

}  // namespace platform
