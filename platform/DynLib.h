#pragma once
// Dynamic libraries behind a small handle type: dlopen, dlsym and dlclose on Linux, LoadLibraryA,
// GetProcAddress and FreeLibrary on Windows (without the loader's error boxes).
#include <string>

namespace platform {

using TLibHandle = void*;

// Loads a library found on the normal loader path; nullptr when it cannot be loaded.
TLibHandle LoadLibrary(const char* FileName) noexcept;
// The address of an exported name, nullptr when the library lacks it.
void* GetProcAddress(TLibHandle Lib, const char* Name) noexcept;
void FreeLibrary(TLibHandle Lib) noexcept;
// The file a loaded library came from: the path it was loaded by, or the one the loader found for a
// bare name; "" when the system cannot say.
std::string LibraryFilePath(TLibHandle Lib);
// The file of the loaded library (or program) that holds Address; "" when the system cannot say.
std::string LibraryFileOfAddress(const void* Address);

}  // namespace platform
