#pragma once
// The system's load: the number of threads running or waiting to run, averaged over the last minute.
#include <optional>

namespace platform {

// The one-minute load average, or nothing where the system does not tell it (Windows).
std::optional<double> LoadAverage() noexcept;

}  // namespace platform
