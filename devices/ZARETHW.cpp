#include "ZARETHW.h"

#include "Libraries.h"
#include "platform/DynLib.h"

namespace {
platform::TLibHandle EthLibrary = nullptr;
}

#define ZARETHW_NAME_CALLED(Name, Type) #Name,
#define ZARETHW_NAME_GENERIC(Name) #Name,
const std::array<const char*, 12> ZarEthEntryNames = {ZARETHW_ENTRY_POINTS(ZARETHW_NAME_CALLED, ZARETHW_NAME_GENERIC)};

void BindZarEth(const char* FileName) {
  if (EthLibrary != nullptr) return;
  EthLibrary = platform::LoadLibrary(FileName);
  if (EthLibrary == nullptr) return;
  Libraries.EthLoaded = true;
#define ZARETHW_BIND_CALLED(Name, Type) \
  Libraries.ZarEth.Name = reinterpret_cast<Type>(platform::GetProcAddress(EthLibrary, #Name));
#define ZARETHW_BIND_GENERIC(Name) \
  Libraries.ZarEth.Name = reinterpret_cast<TZarGenericProc>(platform::GetProcAddress(EthLibrary, #Name));
  ZARETHW_ENTRY_POINTS(ZARETHW_BIND_CALLED, ZARETHW_BIND_GENERIC)
}

void ReleaseZarEth() {
  Libraries.ZarEth = TZarEth{};
  Libraries.EthLoaded = false;
  platform::FreeLibrary(EthLibrary);
  EthLibrary = nullptr;
}
