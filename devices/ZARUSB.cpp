/*
 * Binds every entry point of ZARUSB_ENTRY_POINTS into Libraries.ZarUsb through the shared load
 * helper, keeps the file the loader took, and clears both on release.
 */
#include "ZARUSB.h"

#include "Libraries.h"

namespace {
platform::TLibHandle UsbLibrary = nullptr;
}

const std::array<const char*, 100> ZarUsbEntryNames = {ZARUSB_ENTRY_POINTS(ZAR_NAME_CALLED, ZAR_NAME_GENERIC)};

void BindZarUsb(const char* FileName) {
  BindLibrary(UsbLibrary, Libraries.UsbLoaded, FileName, [](platform::TLibHandle Handle) {
    TZarUsb& Slots = Libraries.ZarUsb;
    ZARUSB_ENTRY_POINTS(ZAR_BIND_CALLED, ZAR_BIND_GENERIC)
  });
  Libraries.UsbPath = platform::LibraryFilePath(UsbLibrary);
}

void ReleaseZarUsb() {
  ReleaseLibrary(UsbLibrary, Libraries.UsbLoaded, Libraries.ZarUsb);
  Libraries.UsbPath.clear();
}
