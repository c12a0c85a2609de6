#pragma once
// Whether a stretch of passes (a run, a repeat, a block) was disturbed by the rest of the machine,
// judged from what the run recorded about itself (Rec.Usage) outside the timed loop.
#include "Bench.h"

// Disturbed: the thread moved to another processor, or the system took the processor from it more
// than once per 100 ms of passes on average (plus one), or the one-minute load at its start or end
// was at least the number of processors (other work was waiting for one). What the system does not
// tell counts as undisturbed.
bool Disturbed(const TbufType& Rec, int LogicalCpus) noexcept;
// The same of a run's usage read back from an export, whose passes took Seconds together.
bool DisturbedUsage(const TRunUsage& Usage, double Seconds, int LogicalCpus) noexcept;
