#include "ZARUSB.h"

#include "platform/DynLib.h"

namespace {
platform::TLibHandle UsbLibrary = nullptr;
}

TZarUsb ZarUsb;
bool UsbLibraryLoaded = false;

#define ZARUSB_NAME_CALLED(Name, Type) #Name,
#define ZARUSB_NAME_GENERIC(Name) #Name,
const std::array<const char*, 100> ZarUsbEntryNames = {ZARUSB_ENTRY_POINTS(ZARUSB_NAME_CALLED, ZARUSB_NAME_GENERIC)};

void BindZarUsb(const char* FileName) {
  if (UsbLibrary != nullptr) return;
  UsbLibrary = platform::LoadLibrary(FileName);
  if (UsbLibrary == nullptr) return;
  UsbLibraryLoaded = true;
#define ZARUSB_BIND_CALLED(Name, Type) \
  ZarUsb.Name = reinterpret_cast<Type>(platform::GetProcAddress(UsbLibrary, #Name));
#define ZARUSB_BIND_GENERIC(Name) \
  ZarUsb.Name = reinterpret_cast<TZarGenericProc>(platform::GetProcAddress(UsbLibrary, #Name));
  ZARUSB_ENTRY_POINTS(ZARUSB_BIND_CALLED, ZARUSB_BIND_GENERIC)
}

void ReleaseZarUsb() {
  ZarUsb = TZarUsb{};
  UsbLibraryLoaded = false;
  platform::FreeLibrary(UsbLibrary);
  UsbLibrary = nullptr;
}
