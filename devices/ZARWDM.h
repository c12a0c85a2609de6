#pragma once
// Binding of the PCI port-I/O library (libzarwdm.so, on Windows ZARWDM.dll), before anything else at start-up:
// the program does not run without it. Linux links it when the program loads, and the slots hold the linked entry
// points. Windows loads it by name and binds each entry point by its plain name or, where the library lacks that, by
// the names a __stdcall library exports (RelInPortB@8 as mingw-w64 writes it, _RelInPortB@8 as MSVC does): a library
// of either convention binds, and detection checks that its calls follow the one this program was built for.
#include <array>
#include <string>

#include "ZarApi.h"

struct TZarWdm {
  TRelOutPortB RelOutPortB = nullptr;
  TRelInPortB RelInPortB = nullptr;
  TGetNumCards GetNumCards = nullptr;
};

#if defined(_WIN32)
inline constexpr const char* ZarWdmFileName = "ZARWDM.dll";
#else
inline constexpr const char* ZarWdmFileName = "libzarwdm.so";
#endif

// The names an entry point is looked up by, in this order, with its arguments' bytes: plain, then
// decorated as a __stdcall library exports it.
std::array<std::string, 3> ZarWdmExportNames(const char* Name, int ArgumentBytes);

// Binds the library: Libraries.WdmLoaded says whether it loaded (always on Linux, where FileName only
// names the linked library); an entry point it lacks under every name leaves its slot null. Does
// nothing when the library is already bound.
void BindZarWdm(const char* FileName = ZarWdmFileName);
// Clears every slot and Libraries.WdmLoaded; on Windows also frees the library.
void ReleaseZarWdm();
