/*
 * Binds the PCI port-I/O library's three entry points into Libraries.ZarWdm. On Windows it loads
 * the file and tries each export name in turn; elsewhere it takes the linked functions' addresses.
 * WdmLoaded stops a second bind.
 */
#include "ZARWDM.h"

#include <string>

#include "Libraries.h"
#include "platform/DynLib.h"

namespace {
platform::TLibHandle WdmLibrary = nullptr;

#if defined(_WIN32)
// The entry point Name under the first of its export names that the library has.
template <class TProc>
TProc BindWdmEntry(platform::TLibHandle Handle, const char* Name, int ArgumentBytes) {
  // The first name that resolves wins, so a plain export is taken over a decorated one.
  for (const std::string& Export : ZarWdmExportNames(Name, ArgumentBytes))
    if (void* Address = platform::GetProcAddress(Handle, Export.c_str())) return reinterpret_cast<TProc>(Address);
  return nullptr;
}
#endif
}  // namespace

std::array<std::string, 3> ZarWdmExportNames(const char* Name, int ArgumentBytes) {
  // For RelInPortB with 8 bytes the names are RelInPortB, RelInPortB@8 and _RelInPortB@8.
  const std::string Decorated = std::string(Name) + "@" + std::to_string(ArgumentBytes);
  return {Name, Decorated, "_" + Decorated};
}

void BindZarWdm(const char* FileName) {
  if (Libraries.WdmLoaded) return;
#if defined(_WIN32)
  WdmLibrary = platform::LoadLibrary(FileName);
  if (WdmLibrary == nullptr) return;
  Libraries.WdmLoaded = true;
  Libraries.ZarWdm.RelOutPortB = BindWdmEntry<TRelOutPortB>(WdmLibrary, "RelOutPortB", 12);
  Libraries.ZarWdm.RelInPortB = BindWdmEntry<TRelInPortB>(WdmLibrary, "RelInPortB", 8);
  Libraries.ZarWdm.GetNumCards = BindWdmEntry<TGetNumCards>(WdmLibrary, "GetNumCards", 0);
#else
  static_cast<void>(FileName);
  Libraries.WdmLoaded = true;
  Libraries.ZarWdm = {&::RelOutPortB, &::RelInPortB, &::GetNumCards};
#endif
}

void ReleaseZarWdm() {
  Libraries.ZarWdm = {};
  Libraries.WdmLoaded = false;
  platform::FreeLibrary(WdmLibrary);
  WdmLibrary = nullptr;
}
