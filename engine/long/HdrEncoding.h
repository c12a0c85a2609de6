#pragma once
// A histogram of ticks in HdrHistogram's V2 compressed encoding, as its interval logs and its own
// tools read it: the V2 header (big-endian, three significant digits, a lowest discernible value of
// 1) and the counts by bin as ZigZag LEB128 numbers, a run of empty bins as one negative number,
// deflated with zlib behind the compressed header, then as base64 text ("HISTFAAA...").
#include <string>

#include "engine/long/TickHistogram.h"

// The compressed bytes.
std::string CompressedHistogram(const TTickHistogram& Histogram);
// The same as base64 text, as a log line and the JSON export carry it.
std::string CompressedHistogramText(const TTickHistogram& Histogram);
