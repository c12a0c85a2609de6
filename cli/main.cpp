// velmora-run: the window's engine, devices and figures without the window, for scripts and CI.
#include "CommandLine.h"
#include "Options.h"
#include "devices/Detection.h"
#include "devices/Devices.h"

int main(int Argc, char* Argv[]) {
  TCliOptions Options;
  if (const std::optional<int> Status = ParseCommandLine(Argc, Argv, Options)) return *Status;
  BindDeviceLibraries();
  const int Status = RunCommandLine(Options);
  DisconnectEth();
  ReleaseDeviceLibraries();
  return Status;
}
