#pragma once
// An export read back as a baseline: NAME.json, with NAME.csv beside it where there is one. With
// the CSV the baseline has every pass (its curve and its intervals, recomputed); without it, what
// the JSON holds.
#include <string>

#include "engine/stats/Baseline.h"
#include "engine/stats/MeasuredAlike.h"

// Throws EVelmoraError naming the file and the problem: it cannot be read, it is cut short, it is
// no export of this tool, or its CSV disagrees with its JSON. Any file up to the size limit is read
// in bounded time and memory: nesting deeper than an export's is refused as it opens.
TBaseline ReadBaseline(const std::string& JsonPath);

// The baseline and how it was measured (ExportSetup.h), from one reading of the file.
struct TExport {
  TBaseline Baseline;
  TMeasureSetup Setup;
};
TExport ReadExport(const std::string& JsonPath);
// The same of an export's JSON text kept elsewhere (a results store), without its passes: Source
// names it in the problems thrown.
TExport ReadExportText(const std::string& Source, const std::string& Text);

// The CSV beside an export's JSON: the path without a typed ".json" (WithoutTypedExtension), and
// ".csv".
std::string CsvBeside(const std::string& JsonPath);
