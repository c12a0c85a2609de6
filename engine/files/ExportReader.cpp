#include "engine/files/ExportReader.h"
#include "engine/IsoTime.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/Error.h"
#include "engine/TickText.h"
#include "engine/files/TypedExtension.h"

namespace {

using TJson = nlohmann::json;

[[noreturn]] void Fail(const std::string& Path, const std::string& Problem) {
  throw EVelmoraError("Cannot use \"" + Path + "\" as a baseline: " + Problem + ".");
}

struct TCloser {
  void operator()(FILE* F) const { std::fclose(F); }
};
using TFile = std::unique_ptr<FILE, TCloser>;

std::string ReadWhole(const std::string& Path) {
  TFile File(std::fopen(Path.c_str(), "rb"));
  if (!File) Fail(Path, std::strerror(errno));
  std::string Text;
  char Buffer[1 << 16];
  for (std::size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, File.get())) > 0;) Text.append(Buffer, Got);
  if (std::ferror(File.get())) Fail(Path, std::strerror(errno));
  return Text;
}

// A field that must be there with the given type; the problem names it.
const TJson& Field(const std::string& Path, const TJson& Object, const char* Key, TJson::value_t Type) {
  const auto It = Object.find(Key);
  const bool Ok = It != Object.end() &&
                  (It->type() == Type ||
                   (Type == TJson::value_t::number_integer && It->type() == TJson::value_t::number_unsigned) ||
                   (Type == TJson::value_t::number_float && It->is_number()));
  if (!Ok) Fail(Path, std::string("it has no valid \"") + Key + "\", so it is no export of Velmora");
  return *It;
}

int64_t Integer(const std::string& Path, const TJson& Object, const char* Key) {
  const TJson& V = Field(Path, Object, Key, TJson::value_t::number_integer);
  const int64_t Value = V.get<int64_t>();
  if (Value < 0) Fail(Path, std::string("its \"") + Key + "\" is negative");
  return Value;
}

double NsToUs(const TJson& V) { return V.get<double>() / 1000.0; }

// The figures of one run as the export's JSON gives them: "passes", "percentiles_ns",
// "percentile_ci95_ns" (where the export has it), "mean_ns", "stddev_ns".
TSummary SummaryOf(const std::string& Path, const TJson& Object) {
  TSummary S;
  S.Passes = Integer(Path, Object, "passes");
  if (S.Passes == 0) return S;
  const TJson& P = Field(Path, Object, "percentiles_ns", TJson::value_t::object);
  const auto Intervals = Object.find("percentile_ci95_ns");
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I) {
    const std::string Key = PercentileKey(SummaryPercentiles[I]);
    S.Percentiles[I] = NsToUs(Field(Path, P, Key.c_str(), TJson::value_t::number_float));
    if (Intervals == Object.end() || !Intervals->is_object()) continue;
    const auto Ends = Intervals->find(Key);
    if (Ends == Intervals->end() || !Ends->is_array() || Ends->size() != 2)
      Fail(Path, "its interval of p" + Key + " is not a pair of ends");
    if ((*Ends)[0].is_number()) S.Intervals[I].Low = NsToUs((*Ends)[0]);
    if ((*Ends)[1].is_number()) S.Intervals[I].High = NsToUs((*Ends)[1]);
  }
  S.Minimum = S.Percentiles.front();
  S.Maximum = S.Percentiles.back();
  S.Mean = NsToUs(Field(Path, Object, "mean_ns", TJson::value_t::number_float));
  S.StdDev = NsToUs(Field(Path, Object, "stddev_ns", TJson::value_t::number_float));
  return S;
}

uint32_t StatusNumber(const std::string& Path, const std::string& Key) {
  uint32_t Status = 0;
  const auto [End, Error] = std::from_chars(Key.data(), Key.data() + Key.size(), Status);
  if (Error != std::errc() || End != Key.data() + Key.size()) Fail(Path, "its status \"" + Key + "\" is no number");
  return Status;
}

// The passes of the CSV in file order: each one's duration in ns and its status.
struct TCsvPasses {
  std::vector<int64_t> DurationsNs;
  std::vector<uint32_t> Statuses;
};

class TCsvReader {
 public:
  explicit TCsvReader(std::string Path) : Path_(std::move(Path)) {}

  TCsvPasses Read(FILE* File) {
    TCsvPasses Passes;
    std::string Pending;
    char Buffer[1 << 16];
    for (std::size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, File)) > 0;) {
      Pending.append(Buffer, Got);
      std::size_t From = 0;
      for (std::size_t End; (End = Pending.find('\n', From)) != std::string::npos; From = End + 1)
        Line(std::string_view(Pending).substr(From, End - From), Passes);
      Pending.erase(0, From);
    }
    if (std::ferror(File)) Fail(Path_, std::strerror(errno));
    if (!Pending.empty()) Fail(Path_, "its last line is cut short");
    if (LineNumber_ == 0) Fail(Path_, "it is empty");
    return Passes;
  }

 private:
  void Line(std::string_view Text, TCsvPasses& Passes) {
    ++LineNumber_;
    if (!Text.empty() && Text.back() == '\r') Text.remove_suffix(1);
    if (LineNumber_ == 1) {
      if (Text == "pass,start_us,end_us,duration_ns,status") return;
      if (Text == "repeat,pass,start_us,end_us,duration_ns,status") {
        Repeats_ = true;
        return;
      }
      Fail(Path_, "its first line is not the header of a Velmora export");
    }
    std::string_view Fields[6];
    std::size_t Count = 0;
    for (std::size_t From = 0;; ++Count) {
      const std::size_t Comma = Text.find(',', From);
      if (Count < 6) Fields[Count] = Text.substr(From, Comma == std::string_view::npos ? Comma : Comma - From);
      if (Comma == std::string_view::npos) break;
      From = Comma + 1;
    }
    const std::size_t Offset = Repeats_ ? 1 : 0;
    if (Count + 1 != 5 + Offset) Bad("has " + std::to_string(Count + 1) + " fields");
    int64_t Pass = 0, Ns = 0;
    uint32_t Status = 0;
    if (!Whole(Fields[Offset], Pass)) Bad("has no pass number");
    if (Repeats_) {
      int64_t Repeat = 0;
      if (!Whole(Fields[0], Repeat)) Bad("has no repeat number");
      if (Repeat != Repeat_) {
        Repeat_ = Repeat;
        Next_ = 0;
      }
    }
    if (Pass != Next_++) Bad("has pass " + std::to_string(Pass) + " out of order");
    if (!Whole(Fields[Offset + 3], Ns)) Bad("has no whole duration_ns");
    const auto [End, Error] =
        std::from_chars(Fields[Offset + 4].data(), Fields[Offset + 4].data() + Fields[Offset + 4].size(), Status);
    if (Error != std::errc() || End != Fields[Offset + 4].data() + Fields[Offset + 4].size()) Bad("has no status");
    Passes.DurationsNs.push_back(Ns);
    Passes.Statuses.push_back(Status);
  }
  static bool Whole(std::string_view Text, int64_t& Value) {
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return Error == std::errc() && End == Text.data() + Text.size() && !Text.empty() && Value >= 0;
  }
  [[noreturn]] void Bad(const std::string& What) const {
    Fail(Path_, "its line " + std::to_string(LineNumber_) + " " + What);
  }

  std::string Path_;
  int64_t LineNumber_ = 0;
  bool Repeats_ = false;
  int64_t Repeat_ = -1;
  int64_t Next_ = 0;
};

// The summary recomputed from the CSV's passes must be the one the JSON gives.
void CheckAgainstJson(const std::string& CsvPath, const TBaseline& B, const TSummary& FromCsv, int64_t Failed,
                      const std::map<uint32_t, int64_t>& Statuses) {
  const TRunSummary& S = B.Summary;
  auto Disagree = [&CsvPath](const std::string& What) { Fail(CsvPath, "it disagrees with its JSON: " + What); };
  if (FromCsv.Passes != S.All.Passes)
    Disagree(std::to_string(FromCsv.Passes) + " passes, the JSON says " + std::to_string(S.All.Passes));
  if (Failed != S.Failed)
    Disagree(std::to_string(Failed) + " failed passes, the JSON says " + std::to_string(S.Failed));
  std::map<uint32_t, int64_t> Json;
  for (const TStatusCount& C : S.Statuses) Json[C.Status] = C.Count;
  if (Json != Statuses) Disagree("the statuses differ");
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I) {
    const int64_t Csv = std::llround(FromCsv.Percentiles[I] * 1000.0);
    const int64_t Given = std::llround(S.All.Percentiles[I] * 1000.0);
    if (Csv != Given)
      Disagree("p" + PercentileKey(SummaryPercentiles[I]) + " is " + std::to_string(Csv) + " ns, the JSON says " +
               std::to_string(Given) + " ns");
  }
}

}  // namespace

std::string CsvBeside(const std::string& JsonPath) { return WithoutTypedExtension(JsonPath, {"json"}) + ".csv"; }

TBaseline ReadBaseline(const std::string& JsonPath) {
  const std::string Text = ReadWhole(JsonPath);
  TJson J;
  try {
    J = TJson::parse(Text);
  } catch (const TJson::parse_error& E) {
    if (E.byte >= Text.size()) Fail(JsonPath, "it ends before its JSON does: the file is cut short");
    Fail(JsonPath, "it is no JSON, so it is no export of Velmora");
  }
  if (!J.is_object()) Fail(JsonPath, "it is no export of Velmora");
  if (J.contains("benchmarks") && !J.contains("benchmark"))
    Fail(JsonPath, "it holds a sweep of several benchmarks; load the export of one benchmark");

  TBaseline B;
  B.Source = JsonPath;
  TRunSummary& S = B.Summary;
  S.Name = Field(JsonPath, J, "benchmark", TJson::value_t::string).get<std::string>();
  S.TicksPerSecond = Nanoseconds;  // the export's figures are whole nanoseconds
  S.Failed = Integer(JsonPath, J, "failed_passes");
  const TJson& Started =
      Field(JsonPath, J, "started",
            J.contains("started") && J["started"].is_null() ? TJson::value_t::null : TJson::value_t::string);
  if (Started.is_string() && !ParseIsoTime(Started.get<std::string>(), S.StartedUnixMs))
    Fail(JsonPath, "its \"started\" is no time");
  S.All = SummaryOf(JsonPath, J);
  if (S.Failed > S.All.Passes) Fail(JsonPath, "it has more failed passes than passes");
  const TJson& Statuses = Field(JsonPath, J, "statuses", TJson::value_t::object);
  const auto Meanings = J.find("status_meanings");
  for (const auto& [Key, Count] : Statuses.items()) {
    if (!Count.is_number_integer() || Count.get<int64_t>() < 0) Fail(JsonPath, "its status counts are no counts");
    TStatusCount C{StatusNumber(JsonPath, Key), Count.get<int64_t>(), {}};
    if (Meanings != J.end() && Meanings->is_object() && Meanings->contains(Key) && (*Meanings)[Key].is_string())
      C.Meaning = (*Meanings)[Key].get<std::string>();
    S.Statuses.push_back(std::move(C));
  }
  std::sort(S.Statuses.begin(), S.Statuses.end(),
            [](const TStatusCount& A, const TStatusCount& C) { return A.Status < C.Status; });
  if (const auto System = J.find("system");
      System != J.end() && System->is_object() && System->contains("host") && (*System)["host"].is_string())
    B.Host = (*System)["host"].get<std::string>();
  if (const auto Repeats = J.find("repeats"); Repeats != J.end() && Repeats->is_array())
    for (const TJson& R : *Repeats) B.Repeats.push_back(SummaryOf(JsonPath, R));

  const std::string CsvPath = CsvBeside(JsonPath);
  TFile Csv(std::fopen(CsvPath.c_str(), "rb"));
  if (!Csv) {
    if (errno != ENOENT) Fail(CsvPath, std::strerror(errno));
    return B;
  }
  TCsvPasses Passes = TCsvReader(CsvPath).Read(Csv.get());
  std::map<uint32_t, int64_t> Counts;
  int64_t Failed = 0;
  for (const uint32_t Status : Passes.Statuses) {
    ++Counts[Status];
    Failed += Status != 0 ? 1 : 0;
  }
  B.Durations.resize(Passes.DurationsNs.size());
  std::sort(Passes.DurationsNs.begin(), Passes.DurationsNs.end());
  std::transform(Passes.DurationsNs.begin(), Passes.DurationsNs.end(), B.Durations.begin(),
                 [](int64_t Ns) { return static_cast<double>(Ns) / 1000.0; });
  TSummary FromCsv;
  if (!B.Durations.empty()) FromCsv = SummarizeAscending(B.Durations);
  CheckAgainstJson(CsvPath, B, FromCsv, Failed, Counts);
  // The passes give the intervals (an older export has none); the mean and the spread stay the
  // JSON's, summed from the run's own exact durations.
  FromCsv.Mean = S.All.Mean;
  FromCsv.StdDev = S.All.StdDev;
  S.All = FromCsv;
  return B;
}
