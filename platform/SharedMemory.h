#pragma once
// Memory that this process shares with the child processes it starts afterwards (an anonymous
// shared mapping): what a child writes there, the parent reads, even after the child crashed.
// Windows: not offered (no child is a copy of the process there); the mapping is refused.
#include <cstddef>

namespace platform {

// Bytes of zero-filled shared memory, or nullptr when the system refuses them.
void* MapSharedMemory(std::size_t Bytes) noexcept;
void UnmapSharedMemory(void* Data, std::size_t Bytes) noexcept;

}  // namespace platform
