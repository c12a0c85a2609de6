#pragma once
// How often the scheduler has moved the calling thread from one processor to another so far: read
// before and after a stretch of passes, never inside the timed loop.
#include <cstdint>
#include <optional>

namespace platform {

// The calling thread's processor migrations since it started, or nothing where the system does not
// tell them (Windows; a Linux kernel without scheduler statistics).
std::optional<int64_t> ThreadMigrations() noexcept;

}  // namespace platform
