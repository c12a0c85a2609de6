#pragma once
// The two logs of a benchmark's durations: sorted (longest first) and raw (pass order), one
// figure per line, each line ending in CR LF.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"

// Days since 30 December 1899 with the time of day as the fraction, in general notation with at
// most 15 significant digits and the given decimal separator, for a local time given in seconds
// since the epoch (seconds east of UTC already added).
std::string DateTimeNumber(double LocalEpochSeconds, char DecimalSeparator);
// The current local time in that form.
std::string NowDateTimeNumber(char DecimalSeparator);

// Writes Folder/Velmora_<number>.sortedlog from SortedPasses, then Folder/Velmora_<number>.rawlog
// from Passes, reading the clock for each name. Does nothing for a record without sorted passes.
// Each log is written whole under a temporary name and then renamed into place, so a full disk or a
// kill never leaves a part of a log under its final name. A file that cannot be written throws
// EVelmoraError naming it and saying what failed; after a failed sorted log the raw log is not
// attempted.
// Returns the paths written, sorted log first.
std::vector<std::string> SaveLogFiles(
    const TbufType& Rec, const std::string& Folder,
    const std::function<std::string()>& DateTimeText = [] { return NowDateTimeNumber(Engine.DecimalSeparator); });
