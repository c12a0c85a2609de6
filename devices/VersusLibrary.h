#pragma once
// A second file of a device library, bound beside the one loaded at start-up, for a benchmark run
// against itself on another library (the other side of an interleaved comparison). Loaded by its full
// path, it is a copy of its own, with its own state, even where its file name matches the first one's.
#include <string>

#include "Devices.h"
#include "Libraries.h"
#include "platform/DynLib.h"

class TVersusLibrary {
 public:
  // Loads Path as the library of Device (the USB or the Ethernet library). Throws EVelmoraError
  // saying why it cannot: another device (the PCI library is linked when the program loads, so a
  // process holds one copy of it), a file that does not load, or the very copy already bound.
  TVersusLibrary(TDevice Device, const std::string& Path);
  ~TVersusLibrary();
  TVersusLibrary(const TVersusLibrary&) = delete;
  TVersusLibrary& operator=(const TVersusLibrary&) = delete;

  // Puts this library's entry points in the slots the probes call, and the first library's back.
  void Enter() noexcept;
  void Leave() noexcept;
  // An exported name of this copy (the substitutes' test controls), nullptr when it lacks it.
  void* Symbol(const char* Name) const noexcept;
  const std::string& Path() const { return Path_; }
  // The file the loader took it from.
  std::string FilePath() const { return platform::LibraryFilePath(Handle_); }

 private:
  TDevice Device_;
  std::string Path_;
  platform::TLibHandle Handle_ = nullptr;
  TZarUsb Usb_;
  TZarEth Eth_;
  bool Entered_ = false;
};
