#pragma once
// A moment as the store keeps it: ISO 8601 in UTC with milliseconds, 2026-12-17T04:05:06.789Z,
// which sorts as text in time order.
#include <cstdint>
#include <string>

std::string UtcIsoTime(int64_t UnixMs);

// The wall clock now, in ms since 1970 UTC.
int64_t NowUnixMs();
