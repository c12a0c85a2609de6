/*
 * Standard error is a terminal exactly when GetConsoleMode accepts its handle as a console.
 */
#include "Terminal.h"

#include <windows.h>

namespace platform {

bool StandardErrorIsTerminal() noexcept {
  DWORD Mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &Mode) != 0;
}

}  // namespace platform
