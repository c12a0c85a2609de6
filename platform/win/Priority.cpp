#include "Priority.h"

#include <windows.h>

namespace platform {

// HIGH_PRIORITY_CLASS for the process; the thread goes to the top of that class (in the high
// class THREAD_PRIORITY_HIGHEST and THREAD_PRIORITY_TIME_CRITICAL both reach level 15).
void SetProcessPriorityHigh() noexcept { (void)SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS); }
void SetProcessPriorityNormal() noexcept { (void)SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS); }
void SetThreadPriorityHigh() noexcept { (void)SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST); }
void SetThreadPriorityNormal() noexcept { (void)SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL); }

}  // namespace platform
