#pragma once
// Binding of the USB device library (libzarusb.so, on Windows ZARUSB.DLL), loaded at start-up by name.
#include <array>

#include "Binding.h"

// One slot per entry point, in binding order; a name the library lacks leaves its slot null.
struct TZarUsb {
  ZARUSB_ENTRY_POINTS(ZAR_SLOT_CALLED, ZAR_SLOT_GENERIC)
};

#if defined(_WIN32)
inline constexpr const char* ZarUsbFileName = "ZARUSB.DLL";
#else
inline constexpr const char* ZarUsbFileName = "libzarusb.so";
#endif
extern const std::array<const char*, 100> ZarUsbEntryNames;  // binding order

// Loads the library and binds every name; a library that does not load leaves Libraries.UsbLoaded false
// and every slot null. Does nothing when the library is already loaded.
void BindZarUsb(const char* FileName = ZarUsbFileName);
// Releases the library, clears every slot and Libraries.UsbLoaded.
void ReleaseZarUsb();
