/*
 * Moves the calling process into the real-time priority class and its thread to a requested level
 * from 16 to 31, and can undo that. SetFifoScheduling reads back each change. On any refusal it
 * puts the earlier class and thread priority back and returns the reason, while an empty string
 * means success. Only after success does it keep the earlier values in this file's saved state,
 * which RestoreScheduling uses once.
 */
#include "RealtimeScheduling.h"

#include <windows.h>

#include "ErrorText.h"

namespace platform {

const TRealtimePolicy RealtimePolicy = {
    "REALTIME_PRIORITY_CLASS", "in the real-time priority class (REALTIME_PRIORITY_CLASS) at this thread level", 16,
    31};

namespace {
DWORD SavedClass = NORMAL_PRIORITY_CLASS;
int SavedThreadPriority = THREAD_PRIORITY_NORMAL;
bool Changed = false;

// The thread priority that puts a thread of the real-time class, whose normal level is 24, at Level.
int ThreadPriorityAt(int Level) {
  // Levels are offsets from 24: level 26 gives +2 and level 22 gives -2, while the ends map to
  // idle and time-critical.
  if (Level <= 16) return THREAD_PRIORITY_IDLE;
  if (Level >= 31) return THREAD_PRIORITY_TIME_CRITICAL;
  return Level - 24;
}
}  // namespace

std::string SetFifoScheduling(int Level) {
  if (Level < RealtimePolicy.Lowest || Level > RealtimePolicy.Highest)
    return SystemErrorText(ERROR_INVALID_PARAMETER) + " (the real-time priority class's levels run from " +
           std::to_string(RealtimePolicy.Lowest) + " to " + std::to_string(RealtimePolicy.Highest) + ")";
  const HANDLE Process = GetCurrentProcess(), Thread = GetCurrentThread();
  const DWORD Class = GetPriorityClass(Process);
  const int ThreadPriority = GetThreadPriority(Thread);
  // A class of 0 or the error value means the current settings could not be read, so nothing is
  // changed.
  if (Class == 0 || ThreadPriority == THREAD_PRIORITY_ERROR_RETURN) return SystemErrorText(GetLastError());
  if (!SetPriorityClass(Process, REALTIME_PRIORITY_CLASS)) return SystemErrorText(GetLastError());
  // Without the privilege Windows sets the high class instead and reports success.
  const DWORD Granted = GetPriorityClass(Process);
  if (Granted != REALTIME_PRIORITY_CLASS) {
    SetPriorityClass(Process, Class);
    return std::string("the system gave the ") + (Granted == HIGH_PRIORITY_CLASS ? "high" : "another") +
           " priority class instead (the real-time class needs the privilege to raise scheduling priority, "
           "SeIncreaseBasePriorityPrivilege, which administrators hold)";
  }
  const int Wanted = ThreadPriorityAt(Level);
  const BOOL Set = SetThreadPriority(Thread, Wanted);
  const DWORD Error = Set ? 0 : GetLastError();
  // Reading the priority back catches a call that reports success without taking effect.
  if (!Set || GetThreadPriority(Thread) != Wanted) {
    SetThreadPriority(Thread, ThreadPriority);
    SetPriorityClass(Process, Class);
    return Error != 0 ? SystemErrorText(Error)
                      : "the system did not put the thread at level " + std::to_string(Level) + " of the class";
  }
  SavedClass = Class;
  SavedThreadPriority = ThreadPriority;
  Changed = true;
  return "";
}

void RestoreScheduling() noexcept {
  // Nothing happens unless a set succeeded, so a second call is harmless.
  if (!Changed) return;
  SetThreadPriority(GetCurrentThread(), SavedThreadPriority);
  SetPriorityClass(GetCurrentProcess(), SavedClass);
  Changed = false;
}

}  // namespace platform
