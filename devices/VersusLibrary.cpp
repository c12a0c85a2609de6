/*
 * Loads a second copy of the USB or Ethernet library by path into a table of its own. Enter and
 * Leave swap that table with the global one the probes call, so the same probes time either copy.
 * The destructor leaves before it frees the library.
 */
#include "VersusLibrary.h"

#include <utility>

#include "engine/Error.h"

TVersusLibrary::TVersusLibrary(TDevice Device, const std::string& Path) : Device_(Device), Path_(Path) {
  if (Device == TDevice::Pci)
    throw EVelmoraError(
        "The program cannot bind a second PCI library: it links the library when it loads, so one process holds "
        "one copy of it. Run the benchmark once with each library on the loader's path instead.");
  if (Device != TDevice::Usb && Device != TDevice::Ethernet)
    throw EVelmoraError(std::string("A second library file needs a benchmark of a device library; this one calls ") +
                        DeviceText(Device) + ".");
  // A path without a slash would be looked up on the loader's path, and could find the first library.
  const std::string Full =
      Path.find('/') == std::string::npos && Path.find('\\') == std::string::npos ? "./" + Path : Path;
  // For example "libzarusb.so" loads as "./libzarusb.so", while "lib/zarusb.so" or a path with a
  // backslash loads unchanged.
  Handle_ = platform::LoadLibrary(Full.c_str());
  if (Handle_ == nullptr) throw EVelmoraError("The second library file " + Path + " does not load.");
  // The binding macros below expand to code that uses the local names Handle and Slots, so each
  // branch names its own table as Slots.
  platform::TLibHandle Handle = Handle_;
  if (Device == TDevice::Usb) {
    TZarUsb& Slots = Usb_;
    ZARUSB_ENTRY_POINTS(ZAR_BIND_CALLED, ZAR_BIND_GENERIC)
  } else {
    TZarEth& Slots = Eth_;
    ZARETHW_ENTRY_POINTS(ZAR_BIND_CALLED, ZAR_BIND_GENERIC)
  }
  // The same file as the first library gives back the same copy: no second side to compare with.
  const bool Same = Device == TDevice::Usb
                        ? Usb_.DIO_ReadAll != nullptr && Usb_.DIO_ReadAll == Libraries.ZarUsb.DIO_ReadAll
                        : Eth_.ZUK_Connect != nullptr && Eth_.ZUK_Connect == Libraries.ZarEth.ZUK_Connect;
  // A slot that is null on the new side never counts as the same copy. The destructor does not run
  // when a constructor throws, so the handle is freed here.
  if (Same) {
    platform::FreeLibrary(Handle_);
    throw EVelmoraError("The second library file " + Path +
                        " is the very library already loaded (the same file): copy it to compare it with itself.");
  }
}

TVersusLibrary::~TVersusLibrary() {
  // Leaving first puts the first library's entry points back before this copy is unloaded.
  Leave();
  platform::FreeLibrary(Handle_);
}

void TVersusLibrary::Enter() noexcept {
  // Without this guard a second Enter would swap the tables back again.
  if (Entered_) return;
  Entered_ = true;
  if (Device_ == TDevice::Usb)
    std::swap(Usb_, Libraries.ZarUsb);
  else
    std::swap(Eth_, Libraries.ZarEth);
}

void TVersusLibrary::Leave() noexcept {
  if (!Entered_) return;
  Entered_ = false;
  if (Device_ == TDevice::Usb)
    std::swap(Usb_, Libraries.ZarUsb);
  else
    std::swap(Eth_, Libraries.ZarEth);
}

void* TVersusLibrary::Symbol(const char* Name) const noexcept { return platform::GetProcAddress(Handle_, Name); }
