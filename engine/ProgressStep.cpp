/*
 * Rounds Count per pixel to a report interval between 1 and INT32_MAX: 1000 over 300 gives 3, and
 * width 0 gives Count.
 */
#include "ProgressStep.h"

#include <climits>
#include <cmath>

int32_t ProgressStep(double Count, int Width) noexcept {
  if (Width <= 0)
    return Count >= 1.0 && Count < static_cast<double>(INT32_MAX) ? static_cast<int32_t>(Count) : INT32_MAX;
  const double Step = std::nearbyint(Count / Width);
  if (!(Step >= 1.0)) return 1;
  return Step >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(Step);
}
