#pragma once
// Parts of a run's JSON that every export of a run writes alike: what the thread went through
// outside the timed passes, and the conditions the run was asked to hold.
#include <nlohmann/json.hpp>

#include "engine/Bench.h"
#include "engine/RunConditions.h"

// Its processors, switches and faults; null when nothing was measured.
nlohmann::ordered_json UsageJson(const TRunUsage& Usage);
// Each condition by its key: requested, granted and the refusal, or the machine's value.
nlohmann::ordered_json ConditionsJson(const TRunConditions& List);
