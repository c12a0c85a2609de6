#pragma once
// The sort of a record's passes by duration, longest first.
#include <cstddef>

#include "Bench.h"
#include "StageHost.h"

// Longest duration first. Up to ShellSortLimit passes, where no gap above 701 would apply, an
// insertion sort over the gaps 701, 301, 132, 57, 23, 10, 4, 1; above, an in-place radix sort on
// the durations' bits, which gives the same durations in the same order (passes of equal
// duration may come in another order, which nothing shows).
void ShellSortPasses(TbufType& Rec);
// The first gap above 701 in the sequence continued upward (each gap 2.25 times the one below,
// rounded down) is 1577: it applies from 1578 passes on.
inline constexpr std::size_t ShellSortLimit = 1577;

// Above ShellSortLimit passes: copies Passes into SortedPasses already spread over the radix
// sort's first-level buckets, in chunks of Step passes with a progress report after each, then
// reports "Sorting" and sorts the buckets.
void BucketCopyAndSort(TStageHost& Host, TbufType& Rec, std::size_t Step);
