#pragma once
// An export read back as a baseline: NAME.json, with NAME.csv beside it where there is one. With
// the CSV the baseline has every pass (its curve and its intervals, recomputed); without it, what
// the JSON holds.
#include <string>

#include "engine/stats/Baseline.h"

// Throws EVelmoraError naming the file and the problem: it cannot be read, it is cut short, it is
// no export of this tool, or its CSV disagrees with its JSON.
TBaseline ReadBaseline(const std::string& JsonPath);

// The CSV beside an export's JSON: the path without a typed ".json" (WithoutTypedExtension), and
// ".csv".
std::string CsvBeside(const std::string& JsonPath);

