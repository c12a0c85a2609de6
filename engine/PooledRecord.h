#pragma once
// Several runs of one benchmark as one record, for the figures of all their passes together.
#include <vector>

#include "Bench.h"
#include "StageHost.h"

// The runs' passes and statuses one run after the other (each pass timed from its own run's first
// reading), sorted longest first by the runs' own sort. Name, start and options are the first
// run's; the high priority counts as obtained only where every run obtained it; a run that ended
// early lends the pool its early end. Throws
// EVelmoraError when the passes together exceed a pass count or the memory available.
TbufType PoolRecords(TStageHost& Host, const std::vector<const TbufType*>& Runs);
