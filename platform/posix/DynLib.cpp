/*
 * Wraps the dlopen family under these names; a null handle gives null or an empty path instead of
 * reaching the loader.
 */
#include "DynLib.h"

#include <dlfcn.h>
#include <link.h>

namespace platform {

// RTLD_NOW resolves every symbol at load, so a missing one fails here; RTLD_LOCAL keeps the
// library's symbols from serving libraries loaded later.
TLibHandle LoadLibrary(const char* FileName) noexcept { return dlopen(FileName, RTLD_NOW | RTLD_LOCAL); }

void* GetProcAddress(TLibHandle Lib, const char* Name) noexcept {
  if (Lib == nullptr) return nullptr;
  return dlsym(Lib, Name);
}

void FreeLibrary(TLibHandle Lib) noexcept {
  if (Lib != nullptr) dlclose(Lib);
}

std::string LibraryFilePath(TLibHandle Lib) {
  link_map* Map = nullptr;
  // Any failure gives an empty path.
  if (Lib == nullptr || dlinfo(Lib, RTLD_DI_LINKMAP, &Map) != 0 || Map == nullptr || Map->l_name == nullptr) return {};
  return Map->l_name;
}

std::string LibraryFileOfAddress(const void* Address) {
  Dl_info Info{};
  if (Address == nullptr || dladdr(Address, &Info) == 0 || Info.dli_fname == nullptr) return {};
  return Info.dli_fname;
}

}  // namespace platform
