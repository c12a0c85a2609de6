#pragma once
#include <cstdint>

// Every how many items a loop over Count items reports progress on a strip Width pixels wide:
// max(1, round(Count / Width)), halves to even. A strip of width 0 or less gets one report at the
// first item.
int32_t ProgressStep(double Count, int Width) noexcept;
