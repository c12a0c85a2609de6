#pragma once
// A histogram read back from HdrHistogram's V2 compressed encoding as base64 text (HdrEncoding.h),
// as a long run's JSON keeps it: only histograms of this tool's bins (three significant digits, a
// lowest discernible value of 1) are taken.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/long/TickHistogram.h"

// The histogram, with Min and Max (its exact extremes, kept beside it) as its own; nothing when
// Text is not such an encoding.
std::optional<TTickHistogram> DecodeHistogramText(std::string_view Text, int64_t Min, int64_t Max);
