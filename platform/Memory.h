#pragma once
// How much memory the process can still take without pushing the machine into swap or the
// out-of-memory killer (MemAvailable of /proc/meminfo; on Windows the physical memory available,
// and no more than a 32-bit process's free address space), and a hint for huge pages.
#include <cstddef>
#include <cstdint>

namespace platform {

// Bytes available, or -1 when the figure cannot be read.
int64_t AvailableMemoryBytes() noexcept;

// Asks the system to back the memory at Data with huge pages where it can, so that the first
// touch of a large array faults once per 2 MB instead of once per 4 kB. A hint: without it, or
// where the system declines, the memory works the same. Windows has nothing to ask it with (its
// large pages need a privilege and an allocation of their own): there it does nothing.
void AdviseHugePages(void* Data, std::size_t Bytes) noexcept;

}  // namespace platform
