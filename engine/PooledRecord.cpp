/*
 * Joins several runs of one benchmark into a new record. It first checks the combined pass count
 * against the int32 range and the memory available. It then copies each run's passes and statuses
 * in turn, and sorts the pooled copy once at the end.
 */
#include "PooledRecord.h"

#include <climits>
#include <new>
#include <string>

#include "Error.h"
#include "PassCount.h"
#include "Statistics.h"

TbufType PoolRecords(TStageHost& Host, const std::vector<const TbufType*>& Runs) {
  TbufType Pooled;
  // No runs give an empty default record.
  if (Runs.empty()) return Pooled;
  int64_t Total = 0;
  for (const TbufType* Run : Runs) Total += static_cast<int64_t>(Run->Passes.size());
  // Checked before CheckPassCount, which takes an int32 and would see a wrapped count.
  if (Total > INT32_MAX)
    throw EVelmoraError("The repeats hold " + std::to_string(Total) + " passes together, more than one record holds (" +
                        std::to_string(INT32_MAX) + ").");
  // Nothing is freed before the pooled arrays are allocated, so the releasable bytes are zero.
  CheckPassCount(static_cast<int32_t>(Total), 0);
  const TbufType& First = *Runs.front();
  Pooled.Name = First.Name;
  Pooled.StartedUnixMs = First.StartedUnixMs;
  Pooled.HighPriority = First.HighPriority;
  Pooled.RandomDelays = First.RandomDelays;
  Pooled.ProcessMessages = First.ProcessMessages;
  // Starts true and is ANDed with each run's flag, so one run without the priority clears it.
  Pooled.PriorityObtained = true;
  try {
    Pooled.Passes.reserve(static_cast<std::size_t>(Total));
    Pooled.Results.reserve(static_cast<std::size_t>(Total));
    for (const TbufType* Run : Runs) {
      Pooled.Passes.insert(Pooled.Passes.end(), Run->Passes.begin(), Run->Passes.end());
      Pooled.Results.insert(Pooled.Results.end(), Run->Results.begin(), Run->Results.end());
      Pooled.PriorityObtained = Pooled.PriorityObtained && Run->PriorityObtained;
      // Each early end overwrites the one before, so the pool keeps that of the last run that
      // ended early.
      if (Run->EarlyEnd.Ended()) Pooled.EarlyEnd = Run->EarlyEnd;
    }
    CopyAndSort(Host, Pooled);
  } catch (const std::bad_alloc&) {
    throw EVelmoraError("Out of memory: the " + std::to_string(Total) + " passes of the repeats do not fit together.");
  }
  return Pooled;
}
