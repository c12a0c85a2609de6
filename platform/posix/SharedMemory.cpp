/*
 * Maps anonymous shared read-write memory, which a forked child shares with its parent, and unmaps
 * it; failure gives null.
 */
#include "SharedMemory.h"

#include <sys/mman.h>

namespace platform {

void* MapSharedMemory(std::size_t Bytes) noexcept {
  void* Data = ::mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return Data == MAP_FAILED ? nullptr : Data;
}

void UnmapSharedMemory(void* Data, std::size_t Bytes) noexcept {
  if (Data != nullptr) ::munmap(Data, Bytes);
}

}  // namespace platform
