/*
 * No shared memory here: mapping always returns null, and unmapping does nothing.
 */
#include "SharedMemory.h"

namespace platform {

void* MapSharedMemory(std::size_t) noexcept { return nullptr; }
void UnmapSharedMemory(void*, std::size_t) noexcept {}

}  // namespace platform
