#pragma once
// The start of a run as the export writes it and reads it back: ISO 8601 local time with
// milliseconds and the UTC offset, e.g. 2026-12-17T04:05:06.789+01:00.
#include <cstdint>
#include <string>

std::string IsoLocalTime(int64_t UnixMs);

// The same time to the second with a space for the T (2026-12-17 04:05:06), as captions show it.
std::string IsoLocalSeconds(int64_t UnixMs);

// UTC to the second, e.g. 2026-12-17T04:05:06Z: a file's modification time, the same wherever it is read.
std::string IsoUtcSeconds(int64_t UnixMs);
// UTC to the microsecond, e.g. 2026-12-17T04:05:06.000123Z: a pass of a long run.
std::string IsoUtcMicroseconds(int64_t UnixUs);

// Unix milliseconds of a text of IsoLocalTime's form; false when the text is not of that form.
bool ParseIsoTime(const std::string& Text, int64_t& UnixMs);
