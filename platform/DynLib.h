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

}  // namespace platform
