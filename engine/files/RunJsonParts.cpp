/*
 * Builds two parts of a run's JSON with nlohmann's ordered_json, so keys come out in the order
 * they are set: the thread's usage outside the timed passes, and the run's conditions. A figure
 * that is unknown is written as JSON null rather than left out, so every export carries the same
 * keys.
 */
#include "engine/files/RunJsonParts.h"

using TPartsJson = nlohmann::ordered_json;

TPartsJson UsageJson(const TRunUsage& Usage) {
  // An unmeasured usage is one null, not an object full of nulls.
  if (!Usage.Measured) return nullptr;
  // A negative processor number means it could not be read; a CpuFirst of -1 writes null.
  auto Cpu = [](int C) { return C < 0 ? TPartsJson(nullptr) : TPartsJson(C); };
  auto Count = [&Usage](int64_t V) { return Usage.CountsKnown ? TPartsJson(V) : TPartsJson(nullptr); };
  TPartsJson Run = TPartsJson::object();
  Run["cpu_first"] = Cpu(Usage.CpuFirst);
  Run["cpu_last"] = Cpu(Usage.CpuLast);
  Run["voluntary_context_switches"] = Count(Usage.VoluntarySwitches);
  Run["involuntary_context_switches"] = Count(Usage.InvoluntarySwitches);
  Run["minor_page_faults"] = Count(Usage.MinorFaults);
  Run["process_page_faults"] = Usage.ProcessPageFaults ? TPartsJson(*Usage.ProcessPageFaults) : TPartsJson(nullptr);
  Run["load_average_start"] = Usage.LoadStart ? TPartsJson(*Usage.LoadStart) : TPartsJson(nullptr);
  Run["load_average_end"] = Usage.LoadEnd ? TPartsJson(*Usage.LoadEnd) : TPartsJson(nullptr);
  Run["processor_migrations"] = Usage.Migrations ? TPartsJson(*Usage.Migrations) : TPartsJson(nullptr);
  return Run;
}

TPartsJson ConditionsJson(const TRunConditions& List) {
  TPartsJson J = TPartsJson::object();
  for (const TRunCondition& C : List) {
    // A non-empty Value marks a fact of the machine, which gets only "value" and none of the
    // requested, granted and refusal form.
    if (!C.Value.empty()) {
      J[C.Key] = {{"value", C.Value}};  // the machine's, asked of no one
      continue;
    }
    // A condition with no explicit Requested counts as requested (true), and an empty Refusal
    // writes null. A key that repeats in List overwrites its earlier entry.
    J[C.Key] = {{"requested", C.Requested ? TPartsJson(*C.Requested) : TPartsJson(true)},
                {"granted", C.Granted},
                {"refusal", C.Refusal.empty() ? TPartsJson(nullptr) : TPartsJson(C.Refusal)}};
  }
  return J;
}
