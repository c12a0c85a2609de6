/*
 * Takes the conditions a TConditions holds for a run's passes and records, in Last_, each request
 * with the system's answer. Take clears that record, then asks in turn for the memory lock over
 * the record's three arrays, the processor, the real-time policy, notes any warm-up, and appends
 * what the machine imposes on the run's processor. GiveBack undoes these in the reverse order.
 * ConditionText turns one recorded entry into the line a log or window shows.
 */
#include "Conditions.h"

#include "MachineConditions.h"
#include "platform/CpuAffinity.h"
#include "platform/MemoryLock.h"
#include "platform/RealtimeScheduling.h"

void TConditions::Note(const std::string& Key, std::optional<int64_t> Requested, const std::string& What,
                       const std::string& Refusal) {
  // An empty refusal text means granted. The Refused hook is optional, and a refusal never stops
  // the run.
  Last_.push_back({Key, Requested, Refusal.empty(), Refusal, {}});
  if (!Refusal.empty() && Refused) Refused(What + " refused by the system: " + Refusal);
}

void TConditions::Take(const TbufType& Rec) {
  Last_.clear();
  if (Mlock) {
    // Each range is in bytes. The arrays must already be sized, since an empty vector gives a
    // range of zero length.
    const std::vector<platform::TMemoryRange> Arrays = {
        {Rec.Passes.data(), Rec.Passes.size() * sizeof(TTimedPass)},
        {Rec.SortedPasses.data(), Rec.SortedPasses.size() * sizeof(TTimedPass)},
        {Rec.Results.data(), Rec.Results.size() * sizeof(uint32_t)}};
    Note("mlock", std::nullopt, "Memory lock", platform::LockProcessMemory(Arrays));
  }
  if (Cpu) Note("cpu", *Cpu, "Processor " + std::to_string(*Cpu), platform::PinThreadToCpu(*Cpu));
  if (Fifo)
    Note("fifo_priority", *Fifo, std::string(platform::RealtimePolicy.Name) + " priority " + std::to_string(*Fifo),
         platform::SetFifoScheduling(*Fifo));
  if (Warmup > 0) Last_.push_back({"warmup_passes", Warmup, true, {}, {}});
  // What the machine imposes on the processor the passes run on, read as they start; what adds
  // noise is said once, and never refused.
  const platform::TProcessorConditions Machine = ReadRunProcessor(Cpu);
  for (TRunCondition& C : MachineConditions(Machine)) Last_.push_back(std::move(C));
  // Warned_ is set only when a hook is present, so a Take without one does not use up the single
  // warning.
  if (!Warned_ && Warned) {
    Warned_ = true;
    for (const std::string& Line : MachineWarnings(Machine)) Warned(Line);
  }
}

void TConditions::GiveBack() noexcept {
  // This reverses Take's order: the policy first, then the processor, then the memory lock.
  platform::RestoreScheduling();
  platform::UnpinThread();
  platform::UnlockProcessMemory();
}

std::string ConditionText(const TRunCondition& C) {
  if (!C.Value.empty()) return C.Key + ": " + C.Value;
  const std::string Value = C.Requested ? " " + std::to_string(*C.Requested) : "";
  // The warm-up entry always has Requested set, so substr(1) only drops the leading space: Warmup
  // 20 gives " 20", then "20".
  if (C.Key == "warmup_passes") return "warm-up: " + Value.substr(1) + " passes run first, left out of every figure";
  // Key "cpu" with 2 granted gives "cpu 2: granted"; "mlock", which has no requested value, gives
  // "mlock: granted".
  return C.Key + Value + ": " + (C.Granted ? "granted" : "refused by the system: " + C.Refusal);
}
