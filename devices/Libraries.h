#pragma once
// The device libraries' entry-point slots and whether each loaded: the two optional ones and the PCI
// library, which the program needs. BindDeviceLibraries() fills them at start-up; ReleaseDeviceLibraries() closes the
// libraries and clears them all, which is also how a test resets them (an assignment would leave the libraries open).
#include <string>

#include "ZARETHW.h"
#include "ZARUSB.h"
#include "ZARWDM.h"

struct TDeviceLibraries {
  TZarUsb ZarUsb;          // null slots unless the USB library loaded
  bool UsbLoaded = false;  // the USB library loaded
  TZarEth ZarEth;          // null slots unless the Ethernet library loaded
  bool EthLoaded = false;  // the Ethernet library loaded
  TZarWdm ZarWdm;          // null slots unless the PCI library loaded
  bool WdmLoaded = false;  // the PCI library loaded (always on Linux, where it is linked at load time)
  std::string UsbPath;     // the file the USB library was loaded from, as the loader names it
  std::string EthPath;     // the same of the Ethernet library
  std::string Refusals;    // why a library that loaded was released again, a line each
};
extern TDeviceLibraries Libraries;
