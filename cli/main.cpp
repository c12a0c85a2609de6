// velmora-run: the window's engine, devices and figures without the window, for scripts and CI.
#include <cstdio>

#include "CommandLine.h"
#include "ExitStatus.h"
#include "LibraryChoice.h"
#include "Options.h"
#include "devices/Detection.h"
#include "devices/Devices.h"

int main(int Argc, char* Argv[]) {
  TCliOptions Options;
  if (const std::optional<int> Status = ParseCommandLine(Argc, Argv, Options)) return *Status;
  const std::string LibraryProblem = BindAskedLibraries(Options);
  if (!LibraryProblem.empty()) {
    std::fprintf(stderr, "velmora-run: %s\n", LibraryProblem.c_str());
    ReleaseDeviceLibraries();
    return ExitCouldNotRun;
  }
  const int Status = RunCommandLine(Options);
  DisconnectEth();
  ReleaseDeviceLibraries();
  return Status;
}
