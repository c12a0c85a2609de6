#pragma once
// COM ports that tests/platform/wine_serial_ports.py maps to pseudo-terminals for a test run under
// wine; it names them in VELMORA_WINE_PORTS as "COMn=capture file;...", and each capture file
// holds what reached the other end of its port.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/FileBytes.h"

namespace velmora_test {

struct TMappedPort {
  std::string Name;
  std::string Capture;
};

inline std::vector<TMappedPort> MappedPorts() {
  std::vector<TMappedPort> Ports;
  const char* Env = std::getenv("VELMORA_WINE_PORTS");
  std::string List = Env != nullptr ? Env : "";
  while (!List.empty()) {
    const std::size_t End = List.find(';');
    const std::string Item = List.substr(0, End);
    List = End == std::string::npos ? "" : List.substr(End + 1);
    const std::size_t Equals = Item.find('=');
    if (Equals != std::string::npos) Ports.push_back({Item.substr(0, Equals), Item.substr(Equals + 1)});
  }
  return Ports;
}

// What reached the other end of the port so far, waiting up to ten seconds for Expected bytes: the
// script copies them from the pseudo-terminal on its own thread.
inline std::vector<uint8_t> Captured(const TMappedPort& Port, std::size_t Expected) {
  std::vector<uint8_t> Bytes;
  for (int Try = 0; Try < 1000; ++Try) {
    Bytes = FileBytes(Port.Capture);
    if (Bytes.size() >= Expected) break;
    Sleep(10);
  }
  return Bytes;
}

// The bytes after the first Before of Bytes.
inline std::vector<uint8_t> After(const std::vector<uint8_t>& Bytes, std::size_t Before) {
  return {Bytes.begin() + static_cast<std::ptrdiff_t>(Before < Bytes.size() ? Before : Bytes.size()), Bytes.end()};
}

}  // namespace velmora_test
