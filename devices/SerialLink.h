#pragma once
// The serial link. (Placeholder until the link lands: no port ever opens.)
#include <cstdint>
#include <string>
#include <vector>

class TSerialLink {
 public:
  explicit TSerialLink(std::string Folder = "/dev") : Folder_(std::move(Folder)) {}
  // Names of the ports that open, in scan order.
  std::vector<std::string> ScanPorts() const { return {}; }
  // Closes the open port, if any.
  void ClosePort() { SerialName_.clear(); }
  // Opens Name exclusively; BaudIndex -1 keeps the port's settings, 0 is 19200, 1 is 115200.
  bool OpenPort(const std::string&, int) { return false; }
  const std::string& SerialName() const { return SerialName_; }

 private:
  std::string Folder_;
  std::string SerialName_;
};

uint32_t ProbeSerialWrite(int64_t& Start, int64_t& End);
