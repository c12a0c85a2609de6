#pragma once
// Bytes as base64 text (the standard alphabet, '=' padding), as the HdrHistogram log carries its
// compressed histograms.
#include <string>
#include <string_view>

std::string Base64(std::string_view Bytes);
// The bytes of a base64 text; false when Text is not base64 of that form.
bool FromBase64(std::string_view Text, std::string& Bytes);
