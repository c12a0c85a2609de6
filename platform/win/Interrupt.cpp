#include "Interrupt.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

namespace platform {
namespace {
TInterruptHandler Installed = nullptr;
void (*Watcher)(int) = nullptr;
std::atomic<int> Count{0};

BOOL WINAPI OnConsoleEvent(DWORD Event) {
  if (Event != CTRL_C_EVENT && Event != CTRL_BREAK_EVENT) return FALSE;
  Installed();
  if (Watcher != nullptr) Watcher(++Count);
  return TRUE;  // handled: the process goes on and ends the run itself
}
}  // namespace

void OnInterrupt(TInterruptHandler Handler) noexcept {
  Installed = Handler;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void WatchInterrupts(void (*Handler)(int Count)) { Watcher = Handler; }

// TerminateProcess, not ExitProcess: the latter tells every library to detach first, and a driver's
// library whose call never returned may never let it.
void EndProcessNow(int Status) noexcept {
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(Status));
  for (;;) {
  }
}

}  // namespace platform
