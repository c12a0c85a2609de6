#pragma once
#include "Bench.h"
#include "Host.h"

// Shortest, longest, mean and population standard deviation of the passes, the two result
// lines, then the copy into SortedPasses and the sort, longest first.
void ComputeStatistics(TStageHost& Host, TbufType& Rec);
void CopyAndSort(TStageHost& Host, TbufType& Rec);
