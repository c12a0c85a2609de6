/*
 * Builds a TMeasureSetup in two ways so that the two can be compared field by field: by parsing an
 * export's JSON, and from the records of a run in this process. The reading side goes through
 * small lookups that give an empty string, zero, false or an empty object for a missing or
 * mistyped field. Only a file that cannot be read, does not parse, or lacks "benchmark" is
 * refused. ResultSetup fills RunSetup with this process's clock and system information.
 */
#include "engine/files/ExportSetup.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Error.h"

namespace {

using TJson = nlohmann::json;

// A missing key or a value that is not a string gives "" instead of throwing.
std::string Text(const TJson& Object, const char* Key) {
  const auto It = Object.find(Key);
  return It != Object.end() && It->is_string() ? It->get<std::string>() : std::string();
}

// Only integer JSON numbers count, so a missing key or a value written as 3.0 gives 0.
int64_t Integer(const TJson& Object, const char* Key) {
  const auto It = Object.find(Key);
  return It != Object.end() && It->is_number_integer() ? It->get<int64_t>() : 0;
}

// True only for a JSON true; a string "true" or the number 1 gives false.
bool Flag(const TJson& Object, const char* Key) {
  const auto It = Object.find(Key);
  return It != Object.end() && It->is_boolean() && It->get<bool>();
}

// The static empty object lets lookups run on absent sections: with no "clock", Object(J, "clock")
// is Empty and Text(Empty, "source") is "".
const TJson& Object(const TJson& Parent, const char* Key) {
  static const TJson Empty = TJson::object();
  const auto It = Parent.find(Key);
  return It != Parent.end() && It->is_object() ? *It : Empty;
}

}  // namespace

std::string MachineName(const platform::TSystemInfo& System) {
  return Engine.MachineName.empty() ? System.Host : Engine.MachineName;
}

TMeasureSetup ReadExportSetup(const std::string& JsonPath) {
  std::ifstream In(JsonPath, std::ios::binary);
  std::ostringstream Whole;
  Whole << In.rdbuf();
  // A file that cannot be opened leaves In failed, but an empty file passes this check; it is then
  // refused below as no export.
  if (!In) throw EVelmoraError("Cannot read \"" + JsonPath + "\".");
  // With exceptions turned off, malformed text parses to a discarded value that is no object, so
  // it gets the same message as valid JSON without "benchmark".
  TJson J = TJson::parse(Whole.str(), nullptr, false);
  if (!J.is_object() || !J.contains("benchmark"))
    throw EVelmoraError("\"" + JsonPath + "\" is no export of one benchmark of Velmora.");
  TMeasureSetup S;
  S.Benchmark = Text(J, "benchmark");
  // The top-level "passes" holds only when there is no non-empty "repeats" array.
  S.PassesPerRun = Integer(J, "passes");
  // A series' passes are all its repeats'; each of them ran the count of the first.
  if (const auto Repeats = J.find("repeats"); Repeats != J.end() && Repeats->is_array() && !Repeats->empty())
    S.PassesPerRun = Integer((*Repeats)[0], "passes");
  const TJson& Clock = Object(J, "clock");
  S.ClockSource = Text(Clock, "source");
  S.TicksPerSecond = Integer(Clock, "ticks_per_second");
  const TJson& System = Object(J, "system");
  // Exports older than the machine's name name only the host.
  S.Machine = System.contains("machine") ? Text(System, "machine") : Text(System, "host");
  S.CpuModel = Text(System, "cpu_model");
  const TJson& Options = Object(J, "options");
  S.HighPriorityRequested = Flag(Options, "high_priority_requested");
  S.HighPriorityObtained = Flag(Options, "high_priority_obtained");
  S.RandomDelays = Flag(Options, "random_delays");
  S.ProcessMessages = Flag(Options, "process_messages");
  // Conditions come out in nlohmann::json's key order, and entries that are not objects are
  // skipped without notice.
  for (const auto& [Key, C] : Object(J, "conditions").items()) {
    if (!C.is_object()) continue;
    TRunCondition Condition;
    Condition.Key = Key;
    // Requested keeps its default unless the field is an integer.
    if (const auto R = C.find("requested"); R != C.end() && R->is_number_integer())
      Condition.Requested = R->get<int64_t>();
    Condition.Granted = Flag(C, "granted");
    Condition.Refusal = Text(C, "refusal");
    S.Conditions.push_back(std::move(Condition));
  }
  return S;
}

// Fills the same fields that ReadExportSetup reads, so that a live run and an export read back can
// be compared directly.
TMeasureSetup RunSetup(const TbufType& Rec, int64_t PassesPerRun, const TRunConditions& Conditions,
                       const platform::TClockInfo& Clock, const platform::TSystemInfo& System) {
  TMeasureSetup S;
  S.Benchmark = Rec.Name;
  S.PassesPerRun = PassesPerRun;
  S.ClockSource = Clock.Source;
  S.TicksPerSecond = Clock.TicksPerSecond;
  S.Machine = MachineName(System);
  S.CpuModel = System.CpuModel;
  S.HighPriorityRequested = Rec.HighPriority;
  S.HighPriorityObtained = Rec.PriorityObtained;
  S.RandomDelays = Rec.RandomDelays;
  S.ProcessMessages = Rec.ProcessMessages;
  S.Conditions = Conditions;
  return S;
}

TMeasureSetup ResultSetup(const TBenchmarkResult& R) {
  // The clock pairs MeasureClock(1)'s source with Engine.PerfFrequency; its other two members are
  // left zero.
  const platform::TClockInfo Clock{platform::MeasureClock(1).Source, Engine.PerfFrequency, 0, 0.0};
  // The first summary's pass count stands for every run; with no summaries it is 0.
  const int64_t PerRun = R.Summaries.empty() ? 0 : R.Summaries.front().All.Passes;
  // Runs must hold at least one run, because front() of an empty vector is undefined.
  return RunSetup(R.Runs.front(), PerRun, R.PooledConditions, Clock, platform::ReadSystemInfo());
}
