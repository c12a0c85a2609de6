#pragma once
// What the system says about the processor a run's passes will run on: its frequency governor and
// bounds, turbo (boost), its SMT siblings online, whether it is kept from other work (isolcpus,
// nohz_full), and the clock source behind the counter. POSIX systems: read from /sys under a root
// folder (tests lay files out as /sys lays them); Windows: not read (nothing is known).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct TProcessorConditions {
  int Cpu = -1;                                    // the processor read about
  std::optional<std::string> Governor;             // scaling_governor: "performance", "powersave", "ondemand"
  std::optional<int64_t> MinKHz, MaxKHz;           // scaling_min_freq, scaling_max_freq
  std::optional<bool> Turbo;                       // on: intel_pstate's no_turbo 0, or cpufreq's boost 1
  std::optional<std::vector<int>> SiblingsOnline;  // the other hardware threads of its core that are online
  std::optional<bool> Isolated;                    // listed in isolcpus
  std::optional<bool> NohzFull;                    // listed in nohz_full
  std::optional<std::string> ClockSource;          // current_clocksource
  bool TscAvailable = false;                       // "tsc" among available_clocksource
};

// Reads the conditions of processor Cpu from the system's files under Root ("/" for the real ones).
// What the system does not tell stays empty.
TProcessorConditions ReadProcessorConditions(const std::string& Root, int Cpu);

}  // namespace platform
