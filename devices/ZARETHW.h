#pragma once
// Binding of the Ethernet device library (libzarethw.so, on Windows ZARETHW.DLL), loaded at start-up by name.
#include <array>

#include "Binding.h"

struct TZarEth {
  ZARETHW_ENTRY_POINTS(ZAR_SLOT_CALLED, ZAR_SLOT_GENERIC)
};

#if defined(_WIN32)
inline constexpr const char* ZarEthFileName = "ZARETHW.DLL";
#else
inline constexpr const char* ZarEthFileName = "libzarethw.so";
#endif
extern const std::array<const char*, 12> ZarEthEntryNames;  // binding order

void BindZarEth(const char* FileName = ZarEthFileName);
void ReleaseZarEth();
