#include "Memory.h"

#include <cstdio>
#include <cstring>

namespace platform {

int64_t AvailableMemoryBytes() noexcept {
  FILE* F = std::fopen("/proc/meminfo", "r");
  if (F == nullptr) return -1;
  char Line[256];
  int64_t Result = -1;
  while (std::fgets(Line, sizeof Line, F) != nullptr) {
    long long Kb = 0;
    if (std::sscanf(Line, "MemAvailable: %lld kB", &Kb) == 1) {
      Result = static_cast<int64_t>(Kb) * 1024;
      break;
    }
  }
  std::fclose(F);
  return Result;
}

}  // namespace platform
