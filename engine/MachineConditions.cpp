/*
 * Turns the processor readings of the platform layer into named run conditions and noise warnings,
 * and reads those readings for the processor a run uses. Each reading adds its condition only when
 * the system gave it, always in the same order, so a machine that reports less yields a shorter
 * list.
 */
#include "MachineConditions.h"

#include "platform/Usage.h"

namespace {

// Only the key and the text value are filled in; the optional stays empty, the flag is true and
// the remaining field is default.
TRunCondition Said(const char* Key, const std::string& Value) { return {Key, std::nullopt, true, {}, Value}; }

// {0, 4} gives "0, 4"; an empty list gives "none".
std::string ListText(const std::vector<int>& Cpus) {
  if (Cpus.empty()) return "none";
  std::string Text;
  for (const int C : Cpus) Text += (Text.empty() ? "" : ", ") + std::to_string(C);
  return Text;
}

}  // namespace

TRunConditions MachineConditions(const platform::TProcessorConditions& P) {
  TRunConditions List;
  if (P.Governor) List.push_back(Said("cpu_governor", *P.Governor));
  // Both bounds are needed: with only one known, no frequency condition is added.
  if (P.MinKHz && P.MaxKHz)
    List.push_back(Said("cpu_frequency_khz", std::to_string(*P.MinKHz) + " to " + std::to_string(*P.MaxKHz)));
  if (P.Turbo) List.push_back(Said("cpu_turbo", *P.Turbo ? "on" : "off"));
  if (P.SiblingsOnline) List.push_back(Said("cpu_smt_siblings_online", ListText(*P.SiblingsOnline)));
  // A missing reading counts as false here, so isolcpus known true and nohz_full unknown gives
  // "isolcpus".
  if (P.Isolated || P.NohzFull) {
    const bool Iso = P.Isolated.value_or(false), Nohz = P.NohzFull.value_or(false);
    List.push_back(Said("cpu_isolated", Iso && Nohz ? "isolcpus and nohz_full"
                                        : Iso       ? "isolcpus"
                                        : Nohz      ? "nohz_full"
                                                    : "no"));
  }
  if (P.ClockSource) List.push_back(Said("clock_source", *P.ClockSource));
  return List;
}

std::vector<std::string> MachineWarnings(const platform::TProcessorConditions& P) {
  std::vector<std::string> Lines;
  const std::string Which = "processor " + std::to_string(P.Cpu);
  // An unknown governor raises no warning.
  if (P.Governor && *P.Governor != "performance")
    Lines.push_back("warning: the frequency governor of " + Which + " is " + *P.Governor +
                    ", not performance: its clock may change during the passes, and their times with it.");
  // Warns only when the source is known, differs from tsc and TscAvailable is set.
  if (P.ClockSource && *P.ClockSource != "tsc" && P.TscAvailable)
    Lines.push_back("warning: the clock source is " + *P.ClockSource +
                    ", not tsc, though this machine has a TSC: every counter reading costs more and varies more.");
  return Lines;
}

platform::TProcessorConditions ReadRunProcessor(std::optional<int> Cpu) {
  // Reads from the root of the file system, for the asked processor or else the one this thread
  // runs on now.
  return platform::ReadProcessorConditions("/", Cpu ? *Cpu : platform::CurrentCpu());
}
