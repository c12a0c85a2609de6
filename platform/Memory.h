#pragma once
// How much memory the process can still take without pushing the machine into swap or the
// out-of-memory killer: MemAvailable of /proc/meminfo.
#include <cstdint>

namespace platform {

// Bytes available, or -1 when the figure cannot be read.
int64_t AvailableMemoryBytes() noexcept;

}  // namespace platform
