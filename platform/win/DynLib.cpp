#include "DynLib.h"

#include <windows.h>

// <windows.h> maps LoadLibrary to LoadLibraryA or LoadLibraryW; ours is a name of its own.
#undef LoadLibrary

namespace platform {

TLibHandle LoadLibrary(const char* FileName) noexcept {
  // The loader's own message box for a missing or broken library is not shown: a library that
  // does not load is simply absent.
  const UINT OldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE Module = ::LoadLibraryA(FileName);
  SetErrorMode(OldMode);
  // Handles below 32 were error codes in the 16-bit days; none is a module.
  if (reinterpret_cast<uintptr_t>(Module) < 32) return nullptr;
  return reinterpret_cast<TLibHandle>(Module);
}

void* GetProcAddress(TLibHandle Lib, const char* Name) noexcept {
  if (Lib == nullptr) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(Lib), Name));
}

void FreeLibrary(TLibHandle Lib) noexcept {
  if (Lib != nullptr) ::FreeLibrary(static_cast<HMODULE>(Lib));
}

std::string LibraryFilePath(TLibHandle Lib) {
  if (Lib == nullptr) return {};
  char Path[MAX_PATH * 4];
  const DWORD Length = GetModuleFileNameA(static_cast<HMODULE>(Lib), Path, sizeof Path);
  return Length == 0 || Length >= sizeof Path ? std::string() : std::string(Path, Length);
}

std::string LibraryFileOfAddress(const void* Address) {
  HMODULE Module = nullptr;
  if (Address == nullptr ||
      !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCSTR>(Address), &Module))
    return {};
  return LibraryFilePath(Module);
}

}  // namespace platform
