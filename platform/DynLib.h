#pragma once
// Dynamic libraries: dlopen, dlsym, dlclose behind a small handle type.
#include <string>

namespace platform {

using TLibHandle = void*;

// Loads a library found on the normal loader path; nullptr when it cannot be loaded.
TLibHandle LoadLibrary(const char* FileName) noexcept;
// The address of an exported name, nullptr when the library lacks it.
void* GetProcAddress(TLibHandle Lib, const char* Name) noexcept;
void FreeLibrary(TLibHandle Lib) noexcept;

}  // namespace platform
