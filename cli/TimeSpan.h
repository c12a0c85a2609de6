#pragma once
// Spans of time as the command line takes them: a number and a unit, h, m (or min), s, ms, us
// (or µs) or ns; a bare number is seconds ("8h", "90m", "1.5s", "250us").
#include <optional>
#include <string>

// The span in seconds, or nothing when Text is no such span or not above zero.
std::optional<double> ParseTimeSpan(const std::string& Text);
