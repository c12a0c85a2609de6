#pragma once
// The conditions a run can hold beyond the design's options (a processor, a real-time priority,
// locked memory, warm-up passes), taken as the passes start and given back as they end, each with
// what the system granted. velmora-run sets them from its options, the window from its Run
// Conditions window.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/Bench.h"
#include "engine/RunConditions.h"

class TConditions {
 public:
  std::optional<int> Cpu;
  std::optional<int> Fifo;
  bool Mlock = false;
  int32_t Warmup = 0;
  // Says a refusal as the window says a refused priority; the run goes on.
  std::function<void(const std::string&)> Refused;
  // Says, at the first Take only, each machine condition known to add noise; the run goes on.
  std::function<void(const std::string&)> Warned;

  // For the passes of Rec, whose arrays are sized: memory first (the lock touches every page; on
  // Windows it locks Rec's arrays), then the processor, then the policy; then what the machine
  // imposes on the processor the passes run on.
  void Take(const TbufType& Rec);
  // In the reverse order; only what was granted.
  void GiveBack() noexcept;
  // What the last Take asked for and got, in the order asked.
  const TRunConditions& Last() const { return Last_; }

 private:
  void Note(const std::string& Key, std::optional<int64_t> Requested, const std::string& What,
            const std::string& Refusal);
  TRunConditions Last_;
  bool Warned_ = false;
};

// One condition as it was asked for and what became of it: "cpu 2: granted",
// "fifo_priority 10: refused by the system: <reason>", "warm-up: 20 passes run first, left out of
// every figure".
std::string ConditionText(const TRunCondition& C);
