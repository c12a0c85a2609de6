#pragma once
// What a single run carries about the rest of the machine, as a repeat's does: the load at its start
// and end, its involuntary context switches and its moves to another processor, with the verdict of
// the same rule that counts disturbed repeats and blocks (Disturbance.h).
#include <string>

#include "Bench.h"

// "Disturbed: yes (moved to another processor 4 times; 112 involuntary context switches in 0.370 s,
// more than 10 a second; load 5.60 at the start and 5.40 at the end, of 2 processors)"; what the
// system does not tell is said so. LogicalCpus is the machine's processor count, Separator the
// decimal separator.
std::string DisturbanceReadings(const TbufType& Rec, int LogicalCpus, char Separator);
