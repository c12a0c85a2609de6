#pragma once
// What a run had around its passes, as the details window says it: the processor at the first and
// the last pass, context switches, page faults, and the priority the system granted.
#include <QStringList>

#include "engine/Bench.h"

QStringList RunConditionLines(const TRunUsage& Usage, bool HighPriorityAsked, bool HighPriorityObtained);
