/*
 * Turns the command line's device choices into detection, an opened serial port, and the texts
 * that say which device a benchmark needs and whether it is present. SetUpDevices detects USB,
 * Ethernet and PCI with their labels dropped, then opens the port. MissingDeviceText and
 * DeviceListText both answer with DevicePresent. Hint adds how a missing Ethernet or serial device
 * can be asked for.
 */
#include "DeviceSetup.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "devices/Detection.h"
#include "devices/Devices.h"
#include "devices/Probes.h"
#include "platform/DesktopFolder.h"

std::string SetUpDevices(const TDeviceSetup& Setup, TSerialLink*& Link) {
  // The detectors' labels have nowhere to go without a window, so each one is dropped.
  const TSetLabel Ignore = [](const std::string&) {};
  DetectUsb(Ignore);
  DetectEth(Setup.Ethernet, Ignore);
  DetectPci(Ignore);
  // With no port asked for, detection alone is done and Link is left as the caller passed it.
  if (Setup.SerialPort.empty()) return "";
  const auto [Folder, Name] = platform::SplitSerialPath(Setup.SerialPort);
  // Being static, the link outlives this call; a later call replaces it, which destroys the
  // earlier object.
  static std::unique_ptr<TSerialLink> Kept;  // the port stays open until the program ends
  Kept = std::make_unique<TSerialLink>(Folder);
  // Link is set before the name check, so the caller holds the link object even when the port is
  // refused or does not open.
  Link = Kept.get();
  if (!platform::IsSerialPortName(Name))
    return "\"" + Setup.SerialPort +
           "\" is no serial port: its name must be ttyS<n>, ttyUSB<n> or ttyACM<n> (COM<n> on Windows)";
  // errno is cleared so that only an error set during OpenPort is reported; when none was set, the
  // message ends after the port's name.
  errno = 0;
  if (!Link->OpenPort(Name, Setup.BaudIndex))
    return "the serial port \"" + Setup.SerialPort + "\" does not open" +
           (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
  return "";
}

namespace {

// How the user can have a missing device looked for.
std::string Hint(TDevice Device, const TDeviceSetup& Setup) {
  if (Device == TDevice::Ethernet && !Setup.Ethernet) return " (detected only with --ethernet)";
  if (Device == TDevice::SerialPort && Setup.SerialPort.empty()) return " (give one with --serial-port)";
  return "";
}

}  // namespace

std::string MissingDeviceText(const std::string& Benchmark, const TDeviceSetup& Setup) {
  const TDevice Device = DeviceOf(Benchmark);
  if (DevicePresent(Device)) return "";
  return std::string("needs ") + DeviceText(Device) + Hint(Device, Setup);
}

std::string DeviceListText(const TDeviceSetup& Setup) {
  std::size_t Width = 0;
  // Width is the longest benchmark name; the device column starts two spaces after it, and the
  // presence column 22 characters after that.
  for (const TRegistration& R : Registrations) Width = std::max(Width, std::strlen(R.Name));
  std::string Text = "Benchmark";
  Text.resize(Width + 2, ' ');
  Text += "Needs                 Here\n";
  for (const TRegistration& R : Registrations) {
    const TDevice Device = DeviceOf(R.Name);
    std::string Line = R.Name;
    Line.resize(Width + 2, ' ');
    Line += DeviceText(Device);
    Line.resize(Width + 2 + 22, ' ');
    // The hint follows only "missing", because the conditional's third operand is the whole
    // concatenation.
    Line += DevicePresent(Device) ? "present" : "missing" + Hint(Device, Setup);
    Text += Line + "\n";
  }
  return Text;
}
