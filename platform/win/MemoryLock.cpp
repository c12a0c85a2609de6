#include "MemoryLock.h"

#include <windows.h>

#include "ErrorText.h"

namespace platform {

std::string LockProcessMemory() {
  return SystemErrorText(ERROR_NOT_SUPPORTED) + " (Windows locks memory region by region, not a whole process)";
}

void UnlockProcessMemory() noexcept {}

}  // namespace platform
