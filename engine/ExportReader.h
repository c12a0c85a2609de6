#pragma once
// An export read back as a baseline: NAME.json, with NAME.csv beside it where there is one. With
// the CSV the baseline has every pass (its curve and its intervals, recomputed); without it, what
// the JSON holds.
#include <string>

#include "Baseline.h"

// Throws EVelmoraError naming the file and the problem: it cannot be read, it is cut short, it is
// no export of this tool, or its CSV disagrees with its JSON.
TBaseline ReadBaseline(const std::string& JsonPath);

// The CSV beside an export's JSON: the name without ".json" (in any case) and with ".csv".
std::string CsvBeside(const std::string& JsonPath);

// Unix milliseconds of an ISO 8601 time with milliseconds and a UTC offset, as the export writes
// it (2026-12-17T04:05:06.789+01:00); false when the text is not of that form.
bool ParseIsoTime(const std::string& Text, int64_t& UnixMs);
