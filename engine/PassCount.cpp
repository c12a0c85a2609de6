#include "PassCount.h"

#include <cmath>

int32_t ChartWidth(int32_t PaneWidth, const TbufType& Rec) noexcept { return PaneWidth - 50 - Rec.LabelWidth; }

std::string PassCountFor(int32_t Width, double Factor) {
  const long double Count = static_cast<long double>(Width) * static_cast<long double>(Factor);
  return std::to_string(std::llrint(Count));
}
