/*
 * Gathers, for one processor, the conditions that sysfs under a chosen root reports: frequency
 * governor and limits, turbo, online hyperthread siblings, isolation, nohz_full and the clock
 * source. Small readers turn each file's first line into text, a number or a processor list. A
 * file that cannot be read or parsed leaves its field as it was, rather than failing the whole
 * read.
 */
#include "ProcessorConditions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// The first line of a file, without its line end; nothing when it cannot be read.
std::optional<std::string> FirstLine(const std::string& Path) {
  std::ifstream In(Path);
  std::string Line;
  if (!In || !std::getline(In, Line)) return std::nullopt;
  while (!Line.empty() && std::isspace(static_cast<unsigned char>(Line.back()))) Line.pop_back();
  // Trailing spaces, tabs and a stray carriage return are stripped above, so "performance \r"
  // gives "performance".
  return Line;
}

std::optional<int64_t> Number(const std::string& Path) {
  const std::optional<std::string> Text = FirstLine(Path);
  if (!Text || Text->empty()) return std::nullopt;
  char* End = nullptr;
  const long long Value = std::strtoll(Text->c_str(), &End, 10);
  // Trailing text is rejected, so "12abc" gives nothing; trailing whitespace was already trimmed
  // by FirstLine.
  if (End == nullptr || *End != 0) return std::nullopt;
  return Value;
}

// False both when the list is absent and when Cpu is not in it.
bool Listed(const std::optional<std::vector<int>>& List, int Cpu) {
  return List && std::find(List->begin(), List->end(), Cpu) != List->end();
}

// The processors of a list in the kernel's form ("0-3,8,10-11"); nothing for a malformed list.
std::optional<std::vector<int>> ParseCpuList(const std::string& Text) {
  // An empty text gives an empty list, not nothing.
  std::vector<int> Cpus;
  std::stringstream In(Text);
  std::string Part;
  while (std::getline(In, Part, ',')) {
    if (Part.empty()) continue;
    char* End = nullptr;
    const long First = std::strtol(Part.c_str(), &End, 10);
    long Last = First;
    if (End == Part.c_str()) return std::nullopt;
    if (*End == '-') {
      const char* Second = End + 1;
      Last = std::strtol(Second, &End, 10);
      if (End == Second) return std::nullopt;
    }
    // Example "0-3,8": the part "0-3" gives First 0 and Last 3 and adds 0, 1, 2 and 3, then "8"
    // adds 8. A part like "3-1", "-2" or "4x" makes the whole list invalid, while empty parts,
    // such as after a trailing comma, are skipped.
    if (*End != 0 || First < 0 || Last < First || Last > 65535) return std::nullopt;
    for (long C = First; C <= Last; ++C) Cpus.push_back(static_cast<int>(C));
  }
  return Cpus;
}

}  // namespace

TProcessorConditions ReadProcessorConditions(const std::string& Root, int Cpu) {
  TProcessorConditions C;
  C.Cpu = Cpu;
  // Root "" and root "/" both give "/sys/devices/system/"; "/tmp/x" gives
  // "/tmp/x/sys/devices/system/".
  const std::string System = Root + (Root.empty() || Root.back() != '/' ? "/" : "") + "sys/devices/system/";
  const std::string Processors = System + "cpu/";
  const std::string This = Processors + "cpu" + std::to_string(Cpu) + "/";
  C.Governor = FirstLine(This + "cpufreq/scaling_governor");
  C.MinKHz = Number(This + "cpufreq/scaling_min_freq");
  C.MaxKHz = Number(This + "cpufreq/scaling_max_freq");
  // intel_pstate's no_turbo is read first and inverted, so 0 means turbo on. Only without it is
  // the cpufreq boost flag used.
  if (const auto NoTurbo = Number(Processors + "intel_pstate/no_turbo"))
    C.Turbo = *NoTurbo == 0;
  else if (const auto Boost = Number(Processors + "cpufreq/boost"))
    C.Turbo = *Boost != 0;
  const auto Line = [](const std::string& Path) {
    const std::optional<std::string> Text = FirstLine(Path);
    return Text ? ParseCpuList(*Text) : std::nullopt;
  };
  // Example: siblings "2,6" for Cpu 2 with online "0-5" give SiblingsOnline {}, since 6 is
  // offline. With no online file they give {6}.
  if (const auto Siblings = Line(This + "topology/thread_siblings_list")) {
    // Without an "online" list every processor the system lists counts as online.
    const auto Online = Line(Processors + "online");
    std::vector<int> Others;
    for (const int S : *Siblings)
      if (S != Cpu && (!Online || Listed(Online, S))) Others.push_back(S);
    C.SiblingsOnline = Others;
  }
  if (const auto Isolated = Line(Processors + "isolated")) C.Isolated = Listed(Isolated, Cpu);
  // A readable nohz_full file that is not a list still settles the field as false; only a missing
  // or unreadable file leaves it unset.
  if (const auto NohzFull = Line(Processors + "nohz_full"))
    C.NohzFull = Listed(NohzFull, Cpu);
  else if (FirstLine(Processors + "nohz_full"))
    C.NohzFull = false;  // "(null)": none
  C.ClockSource = FirstLine(System + "clocksource/clocksource0/current_clocksource");
  // Looks for an exact "tsc" among the space-separated names; TscAvailable is only ever raised
  // here, never cleared.
  if (const auto Available = FirstLine(System + "clocksource/clocksource0/available_clocksource")) {
    std::stringstream Names(*Available);
    std::string Name;
    while (Names >> Name) C.TscAvailable = C.TscAvailable || Name == "tsc";
  }
  return C;
}

}  // namespace platform
