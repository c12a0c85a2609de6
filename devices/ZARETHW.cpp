/*
 * Binds the Ethernet library's twelve entry points into Libraries.ZarEth through the shared load
 * helper, keeps the file the loader took, and clears both on release.
 */
#include "ZARETHW.h"

#include "Libraries.h"

namespace {
platform::TLibHandle EthLibrary = nullptr;
}

const std::array<const char*, 12> ZarEthEntryNames = {ZARETHW_ENTRY_POINTS(ZAR_NAME_CALLED, ZAR_NAME_GENERIC)};

void BindZarEth(const char* FileName) {
  BindLibrary(EthLibrary, Libraries.EthLoaded, FileName, [](platform::TLibHandle Handle) {
    TZarEth& Slots = Libraries.ZarEth;
    ZARETHW_ENTRY_POINTS(ZAR_BIND_CALLED, ZAR_BIND_GENERIC)
  });
  Libraries.EthPath = platform::LibraryFilePath(EthLibrary);
}

void ReleaseZarEth() {
  ReleaseLibrary(EthLibrary, Libraries.EthLoaded, Libraries.ZarEth);
  Libraries.EthPath.clear();
}
