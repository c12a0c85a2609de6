#include "LoadAverage.h"

namespace platform {

// Windows keeps no load average a program can read.
std::optional<double> LoadAverage() noexcept { return std::nullopt; }

}  // namespace platform
