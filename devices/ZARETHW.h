#pragma once
// Binding of the Ethernet device library (libzarethw.so, on Windows ZARETHW.DLL), loaded at start-up by name.
#include <array>

#include "ZarApi.h"

struct TZarEth {
#define ZARETHW_SLOT_CALLED(Name, Type) Type Name = nullptr;
#define ZARETHW_SLOT_GENERIC(Name) TZarGenericProc Name = nullptr;
  ZARETHW_ENTRY_POINTS(ZARETHW_SLOT_CALLED, ZARETHW_SLOT_GENERIC)
#undef ZARETHW_SLOT_CALLED
#undef ZARETHW_SLOT_GENERIC
};

#if defined(_WIN32)
inline constexpr const char* ZarEthFileName = "ZARETHW.DLL";
#else
inline constexpr const char* ZarEthFileName = "libzarethw.so";
#endif
extern const std::array<const char*, 12> ZarEthEntryNames;  // binding order

void BindZarEth(const char* FileName = ZarEthFileName);
void ReleaseZarEth();
