#pragma once
#include <cstdint>

#include "Bench.h"
#include "StageHost.h"

// Shortest, longest, mean and population standard deviation of the passes, the two result
// lines, then the copy into SortedPasses and the sort, longest first. PerSecond is the counter's
// ticks per second (0: none known), DecimalSeparator the one the lines are written with.
void ComputeStatistics(TStageHost& Host, TbufType& Rec, int64_t PerSecond, char DecimalSeparator);
void CopyAndSort(TStageHost& Host, TbufType& Rec);
