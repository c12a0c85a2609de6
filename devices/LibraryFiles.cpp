/*
 * Turns a device into the identity of the library file its calls reach, or reads the identity of a
 * file named by path. The optional form gives none for a missing library or an unreadable file;
 * the path form throws instead.
 */
#include "LibraryFiles.h"

#include "Libraries.h"
#include "ZarApi.h"
#include "engine/Error.h"
#include "platform/DynLib.h"

std::optional<platform::TFileIdentity> DeviceLibraryFile(TDevice Device) {
  std::string Path;
  switch (Device) {
    case TDevice::Usb:
      Path = Libraries.UsbLoaded ? Libraries.UsbPath : std::string();
      break;
    case TDevice::Ethernet:
      Path = Libraries.EthLoaded ? Libraries.EthPath : std::string();
      break;
    case TDevice::Pci:
      // The PCI library keeps no path, so its file is found from the address of one of its bound
      // entry points.
      Path = Libraries.WdmLoaded
                 ? platform::LibraryFileOfAddress(reinterpret_cast<const void*>(Libraries.ZarWdm.GetNumCards))
                 : std::string();
      break;
    case TDevice::SerialPort:
    case TDevice::None:
      break;
  }
  // An empty path covers devices without a library and libraries that did not load.
  if (Path.empty()) return std::nullopt;
  return platform::ReadFileIdentity(Path);
}

platform::TFileIdentity LibraryFileAt(const std::string& LoadedPath, const std::string& Path) {
  // The loader's own path wins; with LoadedPath empty, Path is read as given.
  const std::string File = LoadedPath.empty() ? Path : LoadedPath;
  std::string Why;
  std::optional<platform::TFileIdentity> Id = platform::ReadFileIdentity(File, &Why);
  if (!Id) throw EVelmoraError("The library file " + File + " cannot be read: " + Why + ".");
  return *Id;
}
