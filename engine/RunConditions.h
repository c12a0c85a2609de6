#pragma once
// Conditions a run can be asked to hold beyond the window's options (a processor, a real-time
// priority, locked memory, warm-up passes), each with what the system granted; and the machine's
// own conditions of the processor the passes ran on, each with what the system says.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TRunCondition {
  std::string Key;                   // its name in the export: "cpu", "fifo_priority", "mlock", "warmup_passes"
  std::optional<int64_t> Requested;  // the number asked for; none for a plain switch
  bool Granted = false;
  std::string Refusal;  // the system's reason where it refused
  std::string Value;    // for a condition of the machine, asked of no one: what the system says
  bool operator==(const TRunCondition&) const = default;
};

using TRunConditions = std::vector<TRunCondition>;
