#pragma once
// getpriority(PRIO_PROCESS, 0) for the Windows build of the run's tests, which only ask whether
// the process is back at normal priority: 0 for NORMAL_PRIORITY_CLASS, else the class itself.
#include <windows.h>

#undef LoadLibrary  // platform::LoadLibrary is a name of its own

inline constexpr int PRIO_PROCESS = 0;

inline int getpriority(int, int) {
  const DWORD Class = GetPriorityClass(GetCurrentProcess());
  return Class == NORMAL_PRIORITY_CLASS ? 0 : static_cast<int>(Class);
}
