/*
 * Reads the memory available from /proc/meminfo in bytes, and advises transparent huge pages for
 * the whole 2 MB pages inside an array.
 */
#include "Memory.h"

#include <sys/mman.h>
#include <unistd.h>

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
    // Converts the kB value to bytes; when no MemAvailable line exists the result stays -1.
    if (std::sscanf(Line, "MemAvailable: %lld kB", &Kb) == 1) {
      Result = static_cast<int64_t>(Kb) * 1024;
      break;
    }
  }
  std::fclose(F);
  return Result;
}

void AdviseHugePages(void* Data, std::size_t Bytes) noexcept {
  constexpr std::size_t HugePage = std::size_t{2} << 20;
  // At least 4 MB always holds one whole aligned page: Begin 3 MB and 5 MB give First 4 MB and
  // Last 8 MB, so 4 MB is advised.
  if (Data == nullptr || Bytes < 2 * HugePage) return;
  // Only the whole 2 MB pages inside the array: the advice then reaches nothing else.
  const auto Begin = reinterpret_cast<std::uintptr_t>(Data);
  const std::uintptr_t First = (Begin + HugePage - 1) & ~(HugePage - 1);
  const std::uintptr_t Last = (Begin + Bytes) & ~(HugePage - 1);
  if (Last > First) madvise(reinterpret_cast<void*>(First), Last - First, MADV_HUGEPAGE);
}

}  // namespace platform
