#include "engine/stats/MeasuredAlike.h"

#include <algorithm>

namespace {

std::string ConditionText(const TRunCondition* C) {
  if (C == nullptr) return "not asked for";
  if (!C->Value.empty()) return C->Value;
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
    if (A != B) D.push_back({What, A, B});
  };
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
  std::vector<std::string> Keys;
  for (const TRunConditions* List : {&Now.Conditions, &Then.Conditions})
    for (const TRunCondition& C : *List)
      if (std::find(Keys.begin(), Keys.end(), C.Key) == Keys.end()) Keys.push_back(C.Key);
  for (const std::string& Key : Keys) {
    const TRunCondition *A = Find(Now.Conditions, Key), *B = Find(Then.Conditions, Key);
    // A machine's condition that one side does not state (an older export, a system that does not
    // tell it) is unknown there, not different.
    if ((A == nullptr || B == nullptr) && ((A != nullptr && !A->Value.empty()) || (B != nullptr && !B->Value.empty())))
      continue;
    Add(Key, ConditionText(A), ConditionText(B));
  }
  return D;
}
