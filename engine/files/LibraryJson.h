#pragma once
// A measured device-library file as the JSON files write it: path, size, modification time (UTC),
// SHA-256 and, on Windows, the file version of its version resource.
#include <nlohmann/json.hpp>

#include "platform/FileIdentity.h"

nlohmann::ordered_json LibraryJson(const platform::TFileIdentity& File);
