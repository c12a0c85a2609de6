#include "DynLib.h"

#include <dlfcn.h>

namespace platform {

TLibHandle LoadLibrary(const char* FileName) noexcept { return dlopen(FileName, RTLD_NOW | RTLD_LOCAL); }

void* GetProcAddress(TLibHandle Lib, const char* Name) noexcept {
  if (Lib == nullptr) return nullptr;
  return dlsym(Lib, Name);
}

void FreeLibrary(TLibHandle Lib) noexcept {
  if (Lib != nullptr) dlclose(Lib);
}

}  // namespace platform
