#pragma once
// A run's export: the passes as CSV and the summary, with what was measured and how, as JSON.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Baseline.h"
#include "Bench.h"
#include "RunSummary.h"
#include "platform/SystemInfo.h"

// ISO 8601 local time with milliseconds and the UTC offset, e.g. 2026-12-17T04:05:06.789+01:00.
std::string IsoLocalTime(int64_t UnixMs);

// The CSV text, handed to Out in chunks of about a megabyte: the header
// pass,start_us,end_us,duration_ns,status and one row per pass in pass order. Times are this
// process's counter ticks written exactly (µs with three decimals, whole ns). A pass that failed
// before its first counter reading was never timed: its start_us and end_us are empty.
void WriteCsv(const TbufType& Rec, const std::function<void(std::string_view)>& Out);

// The JSON text of a record, its summary, the clock and machine it ran on, and the baseline it
// was compared with (nullptr for none).
std::string ExportJson(const TbufType& Rec, const TRunSummary& Summary, const platform::TClockInfo& Clock,
                       const platform::TSystemInfo& System, const TBaseline* Baseline);

// Writes Base.csv and Base.json together: both appear, or neither changes (WriteFilesTogether).
// Throws std::runtime_error naming the file that failed.
void WriteExportFiles(const std::string& Base, const TbufType& Rec, const std::string& Json);
