#include "Interrupt.h"

#include <windows.h>

namespace platform {
namespace {
TInterruptHandler Installed = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD Event) {
  if (Event != CTRL_C_EVENT && Event != CTRL_BREAK_EVENT) return FALSE;
  Installed();
  return TRUE;  // handled: the process goes on and ends the run itself
}
}  // namespace

void OnInterrupt(TInterruptHandler Handler) noexcept {
  Installed = Handler;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace platform
