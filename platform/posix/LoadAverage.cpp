/*
 * The one-minute load average from getloadavg, or nullopt when it gives none.
 */
#include "LoadAverage.h"

#include <cstdlib>

namespace platform {

std::optional<double> LoadAverage() noexcept {
  double Load[1] = {};
  if (getloadavg(Load, 1) != 1) return std::nullopt;
  return Load[0];
}

}  // namespace platform
