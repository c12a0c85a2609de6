#include "RealtimeScheduling.h"

#include <windows.h>

#include "ErrorText.h"

namespace platform {

std::string SetFifoScheduling(int) {
  return SystemErrorText(ERROR_NOT_SUPPORTED) + " (Windows has no first-in first-out real-time policy)";
}

void RestoreScheduling() noexcept {}

}  // namespace platform
