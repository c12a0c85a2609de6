#include "ZARUSB.h"

#include "Libraries.h"
#include "platform/DynLib.h"

namespace {
platform::TLibHandle UsbLibrary = nullptr;
}

#define ZARUSB_NAME_CALLED(Name, Type) #Name,
#define ZARUSB_NAME_GENERIC(Name) #Name,
const std::array<const char*, 100> ZarUsbEntryNames = {ZARUSB_ENTRY_POINTS(ZARUSB_NAME_CALLED, ZARUSB_NAME_GENERIC)};

void BindZarUsb(const char* FileName) {
  if (UsbLibrary != nullptr) return;
  UsbLibrary = platform::LoadLibrary(FileName);
  if (UsbLibrary == nullptr) return;
  Libraries.UsbLoaded = true;
#define ZARUSB_BIND_CALLED(Name, Type) \
  Libraries.ZarUsb.Name = reinterpret_cast<Type>(platform::GetProcAddress(UsbLibrary, #Name));
#define ZARUSB_BIND_GENERIC(Name) \
  Libraries.ZarUsb.Name = reinterpret_cast<TZarGenericProc>(platform::GetProcAddress(UsbLibrary, #Name));
  ZARUSB_ENTRY_POINTS(ZARUSB_BIND_CALLED, ZARUSB_BIND_GENERIC)
}

void ReleaseZarUsb() {
  Libraries.ZarUsb = TZarUsb{};
  Libraries.UsbLoaded = false;
  platform::FreeLibrary(UsbLibrary);
  UsbLibrary = nullptr;
}
