#pragma once
// The verdict rows of every reported percentile, in each mode of comparison, from the figures of each
// run (a repeat, a block, a session).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/stats/ComparisonRecord.h"
#include "engine/stats/RunSummary.h"

// Interleaved: block k of Now against block k of Then, both timed by the counter of TicksPerSecond.
std::vector<TComparisonRow> BlockRows(const std::vector<TSummary>& Now, const std::vector<TSummary>& Then,
                                      int64_t TicksPerSecond);
// Repeats against a baseline's repeats (or a single run, which cannot be judged).
std::vector<TComparisonRow> RepeatRows(const std::vector<TSummary>& Now, int64_t NowTicks,
                                       const std::vector<TSummary>& Then, int64_t ThenTicks);
// Today against earlier sessions (oldest first): each side's value is the median of its runs' values,
// in whole nanoseconds; the sessions are read back from exports (whole nanoseconds).
std::vector<TComparisonRow> HistoryRows(const std::vector<TSummary>& Today, int64_t TodayTicks,
                                        const std::vector<std::vector<TSummary>>& Sessions);

// A side whose passes all failed measured no call that worked: every row of Rows cannot be judged,
// whatever its durations say. Side names it ("A (DIO_ReadAll() with new/libzarusb.so)").
void RefuseFailedSide(std::vector<TComparisonRow>& Rows, const std::string& Side, int64_t Passes, int64_t Failed);
