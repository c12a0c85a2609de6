#include "LibraryChoice.h"

#include "BenchmarkNames.h"
#include "devices/Devices.h"
#include "devices/Libraries.h"
#include "devices/Probes.h"
#include "devices/ZARETHW.h"
#include "devices/ZARUSB.h"
#include "devices/ZARWDM.h"
#include "engine/Error.h"

namespace {

// A path without a folder would be looked up on the loader's path and could find another file.
std::string WithFolder(const std::string& Path) {
  return Path.find('/') == std::string::npos && Path.find('\\') == std::string::npos ? "./" + Path : Path;
}

}  // namespace

std::string BindAskedLibraries(const TCliOptions& Options) {
  // Without the PCI library the program does not start, as when the system's loader links it.
  BindZarWdm();
  if (!Libraries.WdmLoaded)
    return std::string(ZarWdmFileName) +
           " cannot be loaded (it is looked for beside the program and on PATH): the program does not start without "
           "the PCI library.";
  if (Options.Library.empty() || Options.Names.size() != 1) {
    BindDeviceLibraries();
    return {};
  }
  std::vector<std::string> Catalogue;
  for (const TRegistration& R : Registrations) Catalogue.emplace_back(R.Name);
  int Index = -1;
  try {
    Index = FindBenchmarks(Options.Names, Catalogue).front();
  } catch (const EVelmoraError&) {
    // The name is refused, with its own message, once the program runs.
    BindDeviceLibraries();
    return {};
  }
  const TDevice Device = DeviceOf(Catalogue[static_cast<std::size_t>(Index)]);
  if (Device != TDevice::Usb && Device != TDevice::Ethernet) {
    BindDeviceLibraries();
    return "--library " + Options.Library + ": " + Catalogue[static_cast<std::size_t>(Index)] + " calls " +
           DeviceText(Device) + ", whose library cannot be chosen by file (only the USB and Ethernet libraries can).";
  }
  const std::string File = WithFolder(Options.Library);
  if (Device == TDevice::Usb) {
    BindZarUsb(File.c_str());
    BindZarEth();
  } else {
    BindZarUsb();
    BindZarEth(File.c_str());
  }
  if (!(Device == TDevice::Usb ? Libraries.UsbLoaded : Libraries.EthLoaded))
    return "--library " + Options.Library + ": the file does not load as a library.";
  return {};
}
