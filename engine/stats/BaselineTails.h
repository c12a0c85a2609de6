#pragma once
// Repeats against one baseline: each side is one session, and a session's repeats share whatever
// that process and that minute gave the tail. Between two undisturbed sessions of identical code
// the p99 of eight repeats against eight was called different in 4 of 40 pairs, and a library 5 %
// slower was once called faster. The tail is judged across sessions against a history of them (its
// rule ranks sessions, not repeats), or within one session in interleaved blocks; never against one
// baseline session.
#include <vector>

#include "engine/stats/ComparisonRecord.h"

// Every row of p90 and above (the maximum too) that could otherwise be judged cannot be: the row
// says why and what can judge it.
void RefuseBaselineTails(std::vector<TComparisonRow>& Rows);
