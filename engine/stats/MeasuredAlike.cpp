/*
 * Lists every setup field in which two measurements differ, each with both sides' values as text.
 * Fields that match add nothing, so an empty list means the two were measured alike. The fixed
 * fields come first, in a set order. The run conditions follow, matched by key, with the keys
 * taken in order of first appearance: Now's conditions first, then Then's.
 */
#include "engine/stats/MeasuredAlike.h"

#include <algorithm>

namespace {

std::string ConditionText(const TRunCondition* C) {
  // A condition missing on one side reads as "not asked for", so a key that appears on only one
  // side always shows up as a difference.
  if (C == nullptr) return "not asked for";
  std::string Text = C->Requested ? std::to_string(*C->Requested) : std::string("asked for");
  return Text + (C->Granted ? ", granted" : ", refused");
}

const TRunCondition* Find(const TRunConditions& List, const std::string& Key) {
  const auto It = std::find_if(List.begin(), List.end(), [&Key](const TRunCondition& C) { return C.Key == Key; });
  return It == List.end() ? nullptr : &*It;
}

const char* YesNo(bool Value) { return Value ? "yes" : "no"; }

}  // namespace

std::vector<TSetupDifference> SetupDifferences(const TMeasureSetup& Now, const TMeasureSetup& Then,
                                               bool SameBenchmark) {
  std::vector<TSetupDifference> D;
  auto Add = [&D](const std::string& What, const std::string& A, const std::string& B) {
    // Values are compared as text, which is why numbers and flags are rendered before they are
    // added.
    if (A != B) D.push_back({What, A, B});
  };
  // Passing false leaves the name out, for example when two different benchmarks are compared on
  // purpose.
  if (SameBenchmark) Add("benchmark", Now.Benchmark, Then.Benchmark);
  Add("passes per run", std::to_string(Now.PassesPerRun), std::to_string(Then.PassesPerRun));
  Add("clock", Now.ClockSource, Then.ClockSource);
  Add("clock ticks per second", std::to_string(Now.TicksPerSecond), std::to_string(Then.TicksPerSecond));
  Add("machine", Now.Machine, Then.Machine);
  Add("processor", Now.CpuModel, Then.CpuModel);
  Add("high priority asked for", YesNo(Now.HighPriorityRequested), YesNo(Then.HighPriorityRequested));
  Add("high priority granted", YesNo(Now.HighPriorityObtained), YesNo(Then.HighPriorityObtained));
  Add("random delays", YesNo(Now.RandomDelays), YesNo(Then.RandomDelays));
  Add("message processing", YesNo(Now.ProcessMessages), YesNo(Then.ProcessMessages));
  // A key repeated within one list is compared only once, and Find uses its first match.
  std::vector<std::string> Keys;
  for (const TRunConditions* List : {&Now.Conditions, &Then.Conditions})
    for (const TRunCondition& C : *List)
      if (std::find(Keys.begin(), Keys.end(), C.Key) == Keys.end()) Keys.push_back(C.Key);
  for (const std::string& Key : Keys)
    Add(Key, ConditionText(Find(Now.Conditions, Key)), ConditionText(Find(Then.Conditions, Key)));
  return D;
}
