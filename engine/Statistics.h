#pragma once
#include "Bench.h"
#include "Host.h"

// Shortest, longest, mean and population standard deviation of the passes, the two result
// lines, then the copy into SortedPasses and the sort, longest first.
void ComputeStatistics(TStageHost& Host, TbufType& Rec);
void CopyAndSort(TStageHost& Host, TbufType& Rec);
// Insertion sort over decreasing gaps, longest duration first. The classic gaps 701 ... 1 are
// preceded, for large arrays, by the same sequence continued upward (each gap 2.25 times the
// one below, rounded down), so that millions of passes sort in seconds rather than minutes.
void ShellSortPasses(TbufType& Rec);
