#pragma once
// Which device-library file a benchmark measured: the file its device's library was loaded from in
// this process (the PCI library's, linked when the program loads, included).
#include <optional>
#include <string>

#include "Devices.h"
#include "platform/FileIdentity.h"

// The identity of the library file that Device's calls go to; none for a device of no library, or
// where that library is not loaded or its file cannot be read.
std::optional<platform::TFileIdentity> DeviceLibraryFile(TDevice Device);
// The same of the file at Path (a second library bound by its path): the loader's path where it
// gives one, else Path. Throws EVelmoraError when the file cannot be read.
platform::TFileIdentity LibraryFileAt(const std::string& LoadedPath, const std::string& Path);
