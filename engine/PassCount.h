#pragma once
// The pass count that follows the chart: one pass per pixel column of the data area, times the
// multiplier of the speed button that is down.
#include <cstdint>
#include <string>

#include "Bench.h"

// The data area's width for Rec on a pane PaneWidth pixels wide: PaneWidth - 50 - LabelWidth.
int32_t ChartWidth(int32_t PaneWidth, const TbufType& Rec) noexcept;
// Width x Factor, formed in extended precision and rounded half to even, as decimal text.
std::string PassCountFor(int32_t Width, double Factor);
