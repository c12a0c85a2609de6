#pragma once
// The two logs of a benchmark's durations: sorted (longest first) and raw (pass order), one
// figure per line, each line ending in CR LF.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/files/FileSet.h"

// Days since 30 December 1899 with the time of day as the fraction, in general notation with at
// most 15 significant digits and the given decimal separator, for a local time given in seconds
// since the epoch (seconds east of UTC already added).
std::string DateTimeNumber(double LocalEpochSeconds, char DecimalSeparator);
// The current local time in that form.
std::string NowDateTimeNumber(char DecimalSeparator);

// Writes Folder/Velmora_<number>.sortedlog from SortedPasses and Folder/Velmora_<number>.rawlog
// from Passes, reading the clock for each name (the sorted log's first), both together: both
// appear whole, or neither changes (WriteFilesTogether), so a full disk or a kill never leaves a
// part of a log, nor one log of the two. Does nothing for a record without sorted passes. A file
// that cannot be written throws EVelmoraError naming it, saying what failed and that neither was
// written. Returns the paths written, sorted log first.
std::vector<std::string> SaveLogFiles(
    const TbufType& Rec, const std::string& Folder,
    const std::function<std::string()>& DateTimeText = [] { return NowDateTimeNumber(Engine.DecimalSeparator); });

// The same two logs added to Files, to be written together with them: a name that one of Files
// already has is read from the clock again. They refer to Rec, which must outlive the writing.
void AddLogFiles(
    const TbufType& Rec, const std::string& Folder, std::vector<TFileToWrite>& Files,
    const std::function<std::string()>& DateTimeText = [] { return NowDateTimeNumber(Engine.DecimalSeparator); });
