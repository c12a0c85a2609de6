#include "engine/files/ExportReader.h"

#include "engine/Disturbance.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/Error.h"
#include "engine/FloatText.h"
#include "engine/IsoTime.h"
#include "engine/TickText.h"
#include "engine/files/ExportSetup.h"
#include "engine/files/TypedExtension.h"
#include "platform/Memory.h"

namespace {

using TJson = nlohmann::json;

// The JSON of one benchmark's export holds a few kilobytes, and some hundred more for each repeat.
constexpr std::uintmax_t MaxJsonBytes = std::uintmax_t{16} << 20;
// The longest row a CSV can have: "repeat,pass,start_us,end_us,duration_ns,status" with a repeat
// of 2 digits, a pass of 10, two readings of up to 19 digits with 3 decimals, a duration of 19 and
// a status of 10 digits, and CR LF.
constexpr std::size_t MaxCsvRowBytes = 2 + 10 + 2 * 23 + 19 + 10 + 5 + 2;
// Durations and figures in whole nanoseconds: what 63 bits hold, with room for rounding.
constexpr double MaxNs = 9.0e18;
// A run's pass count is a 32-bit integer.
constexpr int64_t MaxRunPasses = 2'147'483'647;
// Bytes the reader keeps for each pass of the CSV: its duration as read, its status, the
// baseline's duration, and a repeat's durations while they are checked.
constexpr int64_t BytesPerCsvPass = 8 + 4 + 8 + 8;

[[noreturn]] void Fail(const std::string& Path, const std::string& Problem) {
  throw EVelmoraError("Cannot use \"" + Path + "\" as a baseline: " + Problem + ".");
}

std::string Quoted(const std::string& Key) { return "\"" + Key + "\""; }

struct TCloser {
  void operator()(FILE* F) const { std::fclose(F); }
};
using TFile = std::unique_ptr<FILE, TCloser>;

// Only a regular file is opened: a FIFO would block the reader for ever and a device such as
// /dev/zero never ends. Its size is checked against Limit before a byte is read, and again while
// reading, since a file can grow meanwhile.
TFile OpenRegular(const std::string& Path, std::uintmax_t Limit, const std::string& LimitText) {
  std::error_code Error;
  const std::filesystem::file_status Status = std::filesystem::status(Path, Error);
  if (Error) Fail(Path, Error.message());
  if (!std::filesystem::is_regular_file(Status)) Fail(Path, "it is not a regular file");
  const std::uintmax_t Size = std::filesystem::file_size(Path, Error);
  if (Error) Fail(Path, Error.message());
  if (Size > Limit) Fail(Path, "it is larger than " + LimitText);
  TFile File(std::fopen(Path.c_str(), "rb"));
  if (!File) Fail(Path, std::strerror(errno));
  return File;
}

std::string ReadJsonText(const std::string& Path) {
  const std::string LimitText = "16 MB, more than any export of one benchmark holds";
  TFile File = OpenRegular(Path, MaxJsonBytes, LimitText);
  std::string Text;
  char Buffer[1 << 16];
  for (std::size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, File.get())) > 0;) {
    if (Text.size() + Got > MaxJsonBytes) Fail(Path, "it is larger than " + LimitText);
    Text.append(Buffer, Got);
  }
  if (std::ferror(File.get())) Fail(Path, std::strerror(errno));
  return Text;
}

// Parses the JSON, refusing a key given twice in one object (the last would silently win) and
// naming the key of a number the library cannot hold (1e400).
// Objects and arrays nested deeper than any export's are refused as they open, before the parser
// has built them: 16 MB of brackets would otherwise cost a gigabyte. So are more values than any
// export holds (one of 50 repeats holds some thousands): 16 MB of "0," would cost 270 MB and 5 s.
// The text is checked by a pass of its own that builds nothing, then parsed plainly: the parser's
// filtering callback looks through the whole enclosing array each time an object closes, so that
// an array of a million "{}" would take hours.
constexpr std::size_t MaxJsonDepth = 64;
constexpr std::size_t MaxJsonValues = 1'000'000;

class TJsonLimits : public nlohmann::json_sax<TJson> {
 public:
  enum class TProblem { None, CutShort, NoJson, TooLarge, TooMany, TooDeep };
  TProblem Problem = TProblem::None;
  std::string LastKey, Duplicate;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(); }
  bool start_array(std::size_t) override { return Open(); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& Key) override {
    LastKey = Key;
    if (!Keys_.empty() && !Keys_.back().insert(Key).second && Duplicate.empty()) Duplicate = Key;
    return true;
  }
  bool parse_error(std::size_t Position, const std::string&, const nlohmann::detail::exception& E) override {
    Problem = E.id == 406 ? TProblem::TooLarge : Position >= Size_ ? TProblem::CutShort : TProblem::NoJson;
    return false;
  }
  explicit TJsonLimits(std::size_t Size) : Size_(Size) {}

 private:
  bool Value() {
    if (++Values_ <= MaxJsonValues) return true;
    Problem = TProblem::TooMany;
    return false;
  }
  bool Open() {
    if (!Value()) return false;
    if (Keys_.size() >= MaxJsonDepth) {
      Problem = TProblem::TooDeep;
      return false;
    }
    Keys_.emplace_back();
    return true;
  }
  bool Close() {
    if (!Keys_.empty()) Keys_.pop_back();
    return Value();
  }
  std::vector<std::set<std::string>> Keys_;  // of each open object or array (arrays have none)
  std::size_t Values_ = 0;
  std::size_t Size_;
};

TJson ParseJson(const std::string& Path, const std::string& Text) {
  TJsonLimits Limits(Text.size());
  TJson::sax_parse(Text, &Limits);
  switch (Limits.Problem) {
    case TJsonLimits::TProblem::None:
      break;
    case TJsonLimits::TProblem::CutShort:
      Fail(Path, "it ends before its JSON does: the file is cut short");
    case TJsonLimits::TProblem::NoJson:
      Fail(Path, "it is no JSON, so it is no export of Velmora");
    case TJsonLimits::TProblem::TooLarge:
      Fail(Path, "its " + Quoted(Limits.LastKey) + " holds a number too large for any export");
    case TJsonLimits::TProblem::TooMany:
      Fail(Path, "it holds more than " + std::to_string(MaxJsonValues) +
                     " values, more than any export, so it is no export of Velmora");
    case TJsonLimits::TProblem::TooDeep:
      Fail(Path, "it nests objects and arrays more than " + std::to_string(MaxJsonDepth) +
                     " deep, deeper than any export, so it is no export of Velmora");
  }
  if (!Limits.Duplicate.empty()) Fail(Path, "its key " + Quoted(Limits.Duplicate) + " is given twice");
  return TJson::parse(Text);
}

// A field that must be there with the given type; the problem names it.
const TJson& Field(const std::string& Path, const TJson& Object, const char* Key, TJson::value_t Type) {
  const auto It = Object.find(Key);
  const bool Ok = It != Object.end() &&
                  (It->type() == Type ||
                   (Type == TJson::value_t::number_integer && It->type() == TJson::value_t::number_unsigned) ||
                   (Type == TJson::value_t::number_float && It->is_number()));
  if (!Ok) Fail(Path, "it has no valid " + Quoted(Key) + ", so it is no export of Velmora");
  return *It;
}

// A count: a whole number from 0 to Max.
int64_t Count(const std::string& Path, const TJson& V, const std::string& Name, int64_t Max) {
  if (V.is_number_integer() && !V.is_number_unsigned() && V.get<int64_t>() < 0)
    Fail(Path, "its " + Name + " is negative");
  if (!V.is_number_integer()) Fail(Path, "its " + Name + " is no whole number");
  if (V.is_number_unsigned() ? V.get<uint64_t>() > static_cast<uint64_t>(Max) : V.get<int64_t>() > Max)
    Fail(Path, "its " + Name + " is larger than any export holds (at most " + std::to_string(Max) + ")");
  return V.get<int64_t>();
}

int64_t Integer(const std::string& Path, const TJson& Object, const char* Key, int64_t Max) {
  return Count(Path, Field(Path, Object, Key, TJson::value_t::number_integer), Quoted(Key), Max);
}

// A figure in nanoseconds: finite, not negative, within what 63 bits of nanoseconds hold; Whole
// for a duration of a pass.
double FigureNs(const std::string& Path, const TJson& V, const std::string& Name, bool Whole) {
  if (!V.is_number()) Fail(Path, "its " + Name + " is no number");
  const double Ns = V.get<double>();
  if (!std::isfinite(Ns)) Fail(Path, "its " + Name + " is not finite");
  if (Ns < 0 || (V.is_number_integer() && !V.is_number_unsigned() && V.get<int64_t>() < 0))
    Fail(Path, "its " + Name + " is negative");
  if (Ns > MaxNs) Fail(Path, "its " + Name + " is larger than any duration (" + std::to_string(Ns) + " ns)");
  if (Whole && Ns != std::floor(Ns)) Fail(Path, "its " + Name + " is no whole number of nanoseconds");
  return Ns;
}

double NsToUs(double Ns) { return Ns / 1000.0; }

// The percentiles and their intervals, which must be in order: each percentile within its
// interval, and no percentile below the one before.
void ReadPercentiles(const std::string& Path, const TJson& Object, const std::string& Where, TSummary& S) {
  const TJson& P = Field(Path, Object, "percentiles_ns", TJson::value_t::object);
  const auto Intervals = Object.find("percentile_ci95_ns");
  const bool HasIntervals = Intervals != Object.end() && Intervals->is_object();
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I) {
    const std::string Key = PercentileKey(SummaryPercentiles[I]);
    const std::string Name = Where + "p" + Key;
    const double Ns = FigureNs(Path, Field(Path, P, Key.c_str(), TJson::value_t::number_float), Name, true);
    if (I > 0 && NsToUs(Ns) < S.Percentiles[I - 1])
      Fail(Path, "its " + Name + " is below the percentile before it: the percentiles are out of order");
    S.Percentiles[I] = NsToUs(Ns);
    if (!HasIntervals) continue;
    const auto Ends = Intervals->find(Key);
    if (Ends == Intervals->end() || !Ends->is_array() || Ends->size() != 2)
      Fail(Path, "its interval of " + Name + " is not a pair of ends");
    const std::string EndName = "interval of " + Name;
    for (int Side = 0; Side < 2; ++Side) {
      const TJson& End = (*Ends)[static_cast<std::size_t>(Side)];
      if (End.is_null()) continue;
      const double EndNs = FigureNs(Path, End, EndName, true);
      if (Side == 0 ? EndNs > Ns : EndNs < Ns) Fail(Path, "its " + EndName + " does not hold the percentile");
      (Side == 0 ? S.Intervals[I].Low : S.Intervals[I].High) = NsToUs(EndNs);
    }
  }
}

// The figures of one run as the export's JSON gives them: "passes", "percentiles_ns",
// "percentile_ci95_ns" (where the export has it), "mean_ns", "stddev_ns".
TSummary SummaryOf(const std::string& Path, const TJson& Object, const std::string& Where, int64_t MaxPasses) {
  TSummary S;
  S.Passes = Integer(Path, Object, "passes", MaxPasses);
  if (S.Passes == 0) return S;
  ReadPercentiles(Path, Object, Where, S);
  S.Minimum = S.Percentiles.front();
  S.Maximum = S.Percentiles.back();
  const double MeanNs =
      FigureNs(Path, Field(Path, Object, "mean_ns", TJson::value_t::number_float), Where + "mean", false);
  const double StdDevNs = FigureNs(Path, Field(Path, Object, "stddev_ns", TJson::value_t::number_float),
                                   Where + "standard deviation", false);
  // Written to thousandths of a nanosecond: the mean lies within the extremes, and the spread is at
  // most half the range (a population's spread never exceeds that).
  const double MinNs = S.Minimum * 1000.0, MaxNsOfRun = S.Maximum * 1000.0;
  if (MeanNs < MinNs - 0.0005 || MeanNs > MaxNsOfRun + 0.0005)
    Fail(Path, "its " + Where + "mean lies outside its shortest and longest pass");
  if (StdDevNs > (MaxNsOfRun - MinNs) / 2 + 0.0005)
    Fail(Path, "its " + Where + "standard deviation is larger than half the range of its passes");
  S.Mean = NsToUs(MeanNs);
  S.StdDev = NsToUs(StdDevNs);
  return S;
}

uint32_t StatusNumber(const std::string& Path, const std::string& Key) {
  uint32_t Status = 0;
  const auto [End, Error] = std::from_chars(Key.data(), Key.data() + Key.size(), Status);
  if (Key.empty() || Error != std::errc() || End != Key.data() + Key.size())
    Fail(Path, "its status " + Quoted(Key) + " is no status number");
  return Status;
}

// The statuses and their counts, which must add up to the passes, the failed ones to the count
// of failed passes.
void ReadStatuses(const std::string& Path, const TJson& J, TRunSummary& S) {
  const TJson& Statuses = Field(Path, J, "statuses", TJson::value_t::object);
  const auto Meanings = J.find("status_meanings");
  int64_t Total = 0, Failed = 0;
  for (const auto& [Key, Value] : Statuses.items()) {
    TStatusCount C{StatusNumber(Path, Key), Count(Path, Value, "count of status " + Key, S.All.Passes), {}};
    // Each count is at most the passes, so the sums stay far from overflowing while they do not
    // exceed them.
    Total += C.Count;
    if (C.Status != 0) Failed += C.Count;
    if (Total > S.All.Passes)
      Fail(Path, "its status counts add up to more than its " + std::to_string(S.All.Passes) + " passes");
    if (Meanings != J.end() && Meanings->is_object() && Meanings->contains(Key) && (*Meanings)[Key].is_string())
      C.Meaning = (*Meanings)[Key].get<std::string>();
    S.Statuses.push_back(std::move(C));
  }
  // Old exports of a run without passes list no statuses.
  if (S.All.Passes > 0 && Total != S.All.Passes)
    Fail(Path, "its status counts add up to " + std::to_string(Total) + ", not to its " + std::to_string(S.All.Passes) +
                   " passes");
  if (S.All.Passes > 0 && Failed != S.Failed)
    Fail(Path, "its statuses give " + std::to_string(Failed) + " failed passes, its \"failed_passes\" " +
                   std::to_string(S.Failed));
  std::sort(S.Statuses.begin(), S.Statuses.end(),
            [](const TStatusCount& A, const TStatusCount& C) { return A.Status < C.Status; });
}

// Each repeat's figures; together they are the pooled run's passes.
void ReadRepeats(const std::string& Path, const TJson& J, TBaseline& B) {
  const auto Repeats = J.find("repeats");
  if (Repeats == J.end() || !Repeats->is_array()) return;
  int64_t Passes = 0;
  for (std::size_t I = 0; I < Repeats->size(); ++I) {
    if (!(*Repeats)[I].is_object()) Fail(Path, "its repeat " + std::to_string(I + 1) + " is no run");
    B.Repeats.push_back(SummaryOf(Path, (*Repeats)[I], "repeat " + std::to_string(I + 1) + "'s ", MaxRunPasses));
    Passes += B.Repeats.back().Passes;
    if (Passes > B.Summary.All.Passes)
      Fail(Path, "its repeats hold more passes than its \"passes\" " + std::to_string(B.Summary.All.Passes));
  }
  if (!B.Repeats.empty() && Passes != B.Summary.All.Passes)
    Fail(Path, "its repeats hold " + std::to_string(Passes) + " passes, its \"passes\" " +
                   std::to_string(B.Summary.All.Passes));
}

// Whether a run's "run" object says the machine disturbed it: RunObject is a run's (or a repeat's)
// export, Cpus the machine's processors. An export without usage counts as undisturbed.
bool ExportedRunDisturbed(const TJson& RunObject, int Cpus) {
  const auto U = RunObject.find("run");
  if (U == RunObject.end() || !U->is_object()) return false;
  TRunUsage Usage;
  Usage.Measured = true;
  const auto Number = [&U](const char* Key) -> std::optional<double> {
    const auto It = U->find(Key);
    return It != U->end() && It->is_number() ? std::optional<double>(It->get<double>()) : std::nullopt;
  };
  const std::optional<double> Involuntary = Number("involuntary_context_switches");
  Usage.CountsKnown = Involuntary.has_value();
  Usage.InvoluntarySwitches = Involuntary ? static_cast<int64_t>(*Involuntary) : 0;
  Usage.LoadStart = Number("load_average_start");
  Usage.LoadEnd = Number("load_average_end");
  if (const std::optional<double> M = Number("processor_migrations")) Usage.Migrations = static_cast<int64_t>(*M);
  // The passes' own time stands for the loop's, which also held the gaps between them.
  const std::optional<double> Passes = [&RunObject]() -> std::optional<double> {
    const auto It = RunObject.find("passes");
    return It != RunObject.end() && It->is_number() ? std::optional<double>(It->get<double>()) : std::nullopt;
  }();
  const auto Mean = RunObject.find("mean_ns");
  const double Seconds =
      Passes && Mean != RunObject.end() && Mean->is_number() ? *Passes * Mean->get<double>() / 1e9 : 0.0;
  return DisturbedUsage(Usage, Seconds, Cpus);
}

void ReadDisturbance(const TJson& J, TBaseline& B) {
  int Cpus = 1;
  if (const auto System = J.find("system"); System != J.end() && System->is_object())
    if (const auto L = System->find("logical_cpus"); L != System->end() && L->is_number_integer()) Cpus = L->get<int>();
  const auto Repeats = J.find("repeats");
  if (Repeats != J.end() && Repeats->is_array() && !Repeats->empty()) {
    for (const TJson& R : *Repeats) B.RunsDisturbed.push_back(R.is_object() && ExportedRunDisturbed(R, Cpus));
  } else {
    B.RunsDisturbed.push_back(ExportedRunDisturbed(J, Cpus));
  }
}

// The device-library file the export names, where it names one in full; older exports name none.
void ReadLibrary(const TJson& J, TBaseline& B) {
  const auto L = J.find("library");
  if (L == J.end() || !L->is_object()) return;
  const auto Path = L->find("path"), Size = L->find("size_bytes"), Modified = L->find("modified_utc"),
             Sha = L->find("sha256"), Version = L->find("file_version");
  if (Path == L->end() || !Path->is_string() || Size == L->end() || !Size->is_number_integer() ||
      Modified == L->end() || !Modified->is_string() || Sha == L->end() || !Sha->is_string())
    return;
  platform::TFileIdentity F;
  F.Path = Path->get<std::string>();
  F.Size = Size->get<int64_t>();
  std::string Time = Modified->get<std::string>();
  if (Time.size() != 20 || Time.back() != 'Z' || !ParseIsoTime(Time.substr(0, 19) + ".000+00:00", F.ModifiedUnixMs))
    return;
  F.Sha256 = Sha->get<std::string>();
  if (Version != L->end() && Version->is_string()) F.FileVersion = Version->get<std::string>();
  B.Library = std::move(F);
}

TBaseline BaselineFromJson(const std::string& Path, const TJson& J) {
  if (!J.is_object()) Fail(Path, "it is no export of Velmora");
  if (J.contains("benchmarks") && !J.contains("benchmark"))
    Fail(Path, "it holds a sweep of several benchmarks; load the export of one benchmark");
  TBaseline B;
  B.Source = Path;
  TRunSummary& S = B.Summary;
  S.Name = Field(Path, J, "benchmark", TJson::value_t::string).get<std::string>();
  S.TicksPerSecond = Nanoseconds;  // the export's figures are whole nanoseconds
  const auto Repeats = J.find("repeats");
  const int64_t RepeatCount = Repeats != J.end() && Repeats->is_array() ? std::max<int64_t>(1, Repeats->size()) : 1;
  S.All = SummaryOf(Path, J, "", MaxRunPasses * RepeatCount);
  S.Failed = Integer(Path, J, "failed_passes", S.All.Passes);
  const TJson& Started =
      Field(Path, J, "started",
            J.contains("started") && J["started"].is_null() ? TJson::value_t::null : TJson::value_t::string);
  if (Started.is_string() && !ParseIsoTime(Started.get<std::string>(), S.StartedUnixMs))
    Fail(Path, "its \"started\" is no time");
  ReadStatuses(Path, J, S);
  if (const auto System = J.find("system");
      System != J.end() && System->is_object() && System->contains("host") && (*System)["host"].is_string())
    B.Host = (*System)["host"].get<std::string>();
  ReadRepeats(Path, J, B);
  ReadLibrary(J, B);
  ReadDisturbance(J, B);
  return B;
}

// The passes of the CSV in file order: each one's duration in ns and its status.
struct TCsvPasses {
  std::vector<int64_t> DurationsNs;
  std::vector<uint32_t> Statuses;
  bool RepeatColumn = false;
  std::vector<std::size_t> RepeatStarts;  // the first row of each repeat, for a CSV with a repeat column
};

// Reads the rows in one pass over the file: each chunk is searched for line ends only from where
// the last search stopped, and no line may be longer than a row of an export can be, so the time
// is linear in the file and the memory bounded by the rows the JSON announces.
class TCsvReader {
 public:
  TCsvReader(std::string Path, int64_t Rows) : Path_(std::move(Path)), Rows_(Rows) {}

  TCsvPasses Read(FILE* File) {
    TCsvPasses Passes;
    Passes.DurationsNs.reserve(static_cast<std::size_t>(Rows_));
    Passes.Statuses.reserve(static_cast<std::size_t>(Rows_));
    std::string Pending;
    char Buffer[1 << 16];
    for (std::size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, File)) > 0;) {
      std::size_t From = 0;
      for (std::size_t I = 0; I < Got; ++I) {
        if (Buffer[I] != '\n') continue;
        if (Pending.empty()) {
          Line(std::string_view(Buffer + From, I - From), Passes);
        } else {
          Pending.append(Buffer + From, I - From);
          Line(Pending, Passes);
          Pending.clear();
        }
        From = I + 1;
      }
      Pending.append(Buffer + From, Got - From);
      if (Pending.size() > MaxCsvRowBytes) {
        ++LineNumber_;
        Bad("is longer than any row of an export");
      }
    }
    if (std::ferror(File)) Fail(Path_, std::strerror(errno));
    if (!Pending.empty()) Fail(Path_, "its last line is cut short");
    if (LineNumber_ == 0) Fail(Path_, "it is empty");
    return Passes;
  }

 private:
  void Line(std::string_view Text, TCsvPasses& Passes) {
    ++LineNumber_;
    if (Text.size() > MaxCsvRowBytes) Bad("is longer than any row of an export");
    if (!Text.empty() && Text.back() == '\r') Text.remove_suffix(1);
    if (LineNumber_ == 1) {
      if (Text == "pass,start_us,end_us,duration_ns,status") return;
      if (Text == "repeat,pass,start_us,end_us,duration_ns,status") {
        Repeats_ = true;
        Passes.RepeatColumn = true;
        return;
      }
      Fail(Path_, "its first line is not the header of a Velmora export");
    }
    if (static_cast<int64_t>(Passes.DurationsNs.size()) == Rows_)
      Fail(Path_, "it disagrees with its JSON: it has more than the JSON's " + std::to_string(Rows_) + " passes");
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
        if (Repeat != Repeat_ + 1) Bad("has repeat " + std::to_string(Repeat) + " out of order");
        Repeat_ = Repeat;
        Next_ = 0;
        LastEndNs_ = 0;
        Passes.RepeatStarts.push_back(Passes.DurationsNs.size());
      }
    }
    if (Pass != Next_++) Bad("has pass " + std::to_string(Pass) + " out of order");
    if (!Whole(Fields[Offset + 3], Ns) || static_cast<double>(Ns) > MaxNs) Bad("has no whole duration_ns");
    Readings(Fields[Offset + 1], Fields[Offset + 2], Ns);
    const auto [End, Error] =
        std::from_chars(Fields[Offset + 4].data(), Fields[Offset + 4].data() + Fields[Offset + 4].size(), Status);
    if (Error != std::errc() || End != Fields[Offset + 4].data() + Fields[Offset + 4].size()) Bad("has no status");
    Passes.DurationsNs.push_back(Ns);
    Passes.Statuses.push_back(Status);
  }
  // A pass's two counter readings, in µs with up to three decimals: both there or both empty (a
  // pass that failed before its first reading, which lasted nothing), the end not before the start,
  // the duration the time between them (to the nanosecond either reading was rounded to), and the
  // start not before the end of the pass before it, which ran first.
  void Readings(std::string_view StartText, std::string_view EndText, int64_t DurationNs) {
    if (StartText.empty() != EndText.empty()) Bad("has only one of its start_us and end_us");
    if (StartText.empty()) {
      if (DurationNs != 0) Bad("has a duration_ns of " + std::to_string(DurationNs) + " but no readings");
      return;
    }
    int64_t Start = 0, End = 0;
    if (!ReadingNs(StartText, Start)) Bad("has no start_us reading");
    if (!ReadingNs(EndText, End)) Bad("has no end_us reading");
    if (End < Start)
      Bad("ends (end_us " + std::string(EndText) + ") before it starts (start_us " + std::string(StartText) + ")");
    if (End - Start - DurationNs > 1 || DurationNs - (End - Start) > 1)
      Bad("has a duration_ns of " + std::to_string(DurationNs) + ", but its readings are " +
          std::to_string(End - Start) + " ns apart");
    if (Start < LastEndNs_) Bad("starts (start_us " + std::string(StartText) + ") before the pass before it ended");
    LastEndNs_ = End;
  }
  // "123.456" µs as 123456 ns; at most three decimals and what MaxNs holds.
  static bool ReadingNs(std::string_view Text, int64_t& Ns) {
    const std::size_t Point = Text.find('.');
    int64_t Us = 0, Fraction = 0;
    if (!Whole(Text.substr(0, Point), Us) || static_cast<double>(Us) > MaxNs / 1000.0) return false;
    Ns = Us * 1000;
    if (Point == std::string_view::npos) return true;
    const std::string_view Decimals = Text.substr(Point + 1);
    if (Decimals.empty() || Decimals.size() > 3 || Decimals.front() == '-' || Decimals.front() == '+' ||
        !Whole(Decimals, Fraction))
      return false;
    for (std::size_t D = Decimals.size(); D < 3; ++D) Fraction *= 10;
    Ns += Fraction;
    return true;
  }
  static bool Whole(std::string_view Text, int64_t& Value) {
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return Error == std::errc() && End == Text.data() + Text.size() && !Text.empty() && Value >= 0;
  }
  [[noreturn]] void Bad(const std::string& What) const {
    Fail(Path_, "its line " + std::to_string(LineNumber_) + " " + What);
  }

  std::string Path_;
  int64_t Rows_;
  int64_t LineNumber_ = 0;
  bool Repeats_ = false;
  int64_t Repeat_ = -1;
  int64_t Next_ = 0;
  int64_t LastEndNs_ = 0;
};

// A figure of the JSON against the same figure recomputed from the CSV, both in ns. The JSON
// gives thousandths of a nanosecond, and exports written before the figures were summed in whole
// ticks may differ in that last digit.
bool SameFigure(double CsvNs, double JsonNs) { return std::fabs(CsvNs - JsonNs) <= 0.0015; }

std::string FixedNs(double Us) { return FixedText(Us * 1000.0, 3, '.') + " ns"; }

std::string NsText(double Us) { return std::to_string(std::llround(Us * 1000.0)) + " ns"; }

using TDisagree = std::function<void(const std::string&)>;

// The figures recomputed from rows of the CSV against those the JSON gives for them, Where naming
// which ("" for the whole run, "repeat 2's " for one repeat): every figure that both hold.
void CheckFigures(const TDisagree& Disagree, const TSummary& FromCsv, const TSummary& Given, const std::string& Where) {
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I) {
    const std::string Name = Where + "p" + PercentileKey(SummaryPercentiles[I]);
    if (std::llround(FromCsv.Percentiles[I] * 1000.0) != std::llround(Given.Percentiles[I] * 1000.0))
      Disagree(Name + " is " + NsText(FromCsv.Percentiles[I]) + ", the JSON says " + NsText(Given.Percentiles[I]));
    // An export without intervals (an older one) has none to compare.
    const TInterval& Csv = FromCsv.Intervals[I];
    const TInterval& Json = Given.Intervals[I];
    if (!Json.Low && !Json.High) continue;
    auto SameEnd = [](const std::optional<double>& A, const std::optional<double>& C) {
      return A.has_value() == C.has_value() && (!A || std::llround(*A * 1000.0) == std::llround(*C * 1000.0));
    };
    if (!SameEnd(Csv.Low, Json.Low) || !SameEnd(Csv.High, Json.High)) Disagree("the interval of " + Name + " differs");
  }
  const std::string Of = Where.empty() ? "the " : Where;
  if (!SameFigure(FromCsv.Mean * 1000.0, Given.Mean * 1000.0))
    Disagree(Of + "mean is " + FixedNs(FromCsv.Mean) + ", the JSON says " + FixedNs(Given.Mean));
  if (!SameFigure(FromCsv.StdDev * 1000.0, Given.StdDev * 1000.0))
    Disagree(Of + "standard deviation is " + FixedNs(FromCsv.StdDev) + ", the JSON says " + FixedNs(Given.StdDev));
}

// The summary recomputed from the CSV's passes must be the one the JSON gives: every figure that
// both hold.
void CheckAgainstJson(const TDisagree& Disagree, const TBaseline& B, const TSummary& FromCsv, int64_t Failed,
                      const std::map<uint32_t, int64_t>& Statuses) {
  const TRunSummary& S = B.Summary;
  if (FromCsv.Passes != S.All.Passes)
    Disagree(std::to_string(FromCsv.Passes) + " passes, the JSON says " + std::to_string(S.All.Passes));
  if (Failed != S.Failed)
    Disagree(std::to_string(Failed) + " failed passes, the JSON says " + std::to_string(S.Failed));
  std::map<uint32_t, int64_t> Json;
  for (const TStatusCount& C : S.Statuses) Json[C.Status] = C.Count;
  if (Json != Statuses) Disagree("the statuses differ");
  if (FromCsv.Passes > 0) CheckFigures(Disagree, FromCsv, S.All, "");
}

// A series' CSV holds each repeat's rows under its number: as many repeats as the JSON lists, each
// with its passes and the figures the JSON gives for it. A single run's has no repeat column.
void CheckRepeats(const TDisagree& Disagree, const TBaseline& B, const TCsvPasses& Passes) {
  const std::size_t Listed = B.Repeats.size();
  if (Passes.RepeatColumn != (Listed > 0))
    Disagree(Listed > 0 ? "it has no repeat column, the JSON lists " + std::to_string(Listed) + " repeats"
                        : "it has a repeat column, the JSON lists no repeats");
  if (Listed == 0) return;
  if (Passes.RepeatStarts.size() != Listed)
    Disagree("its rows hold " + std::to_string(Passes.RepeatStarts.size()) + " repeats, the JSON lists " +
             std::to_string(Listed));
  std::vector<double> Durations;
  for (std::size_t K = 0; K < Listed; ++K) {
    const std::size_t From = Passes.RepeatStarts[K];
    const std::size_t To = K + 1 < Listed ? Passes.RepeatStarts[K + 1] : Passes.DurationsNs.size();
    const std::string Where = "repeat " + std::to_string(K + 1) + "'s ";
    const std::string Rows = " (its rows with repeat " + std::to_string(K) + ")";
    if (static_cast<int64_t>(To - From) != B.Repeats[K].Passes)
      Disagree(Where + "passes are " + std::to_string(To - From) + Rows + ", the JSON says " +
               std::to_string(B.Repeats[K].Passes));
    Durations.resize(To - From);
    std::transform(Passes.DurationsNs.begin() + static_cast<std::ptrdiff_t>(From),
                   Passes.DurationsNs.begin() + static_cast<std::ptrdiff_t>(To), Durations.begin(),
                   [](int64_t Ns) { return static_cast<double>(Ns) / 1000.0; });
    std::sort(Durations.begin(), Durations.end());
    if (!Durations.empty())
      CheckFigures([&Disagree, &Rows](const std::string& What) { Disagree(What + Rows); },
                   SummarizeAscending(Durations, Nanoseconds), B.Repeats[K], Where);
  }
}

// The CSV beside the JSON, where there is one: its passes become the baseline's, after every
// figure they give has been found equal to the JSON's.
void ReadCsvBeside(const std::string& JsonPath, TBaseline& B) {
  const std::string CsvPath = CsvBeside(JsonPath);
  std::error_code Error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(CsvPath, Error))) return;
  const int64_t Rows = B.Summary.All.Passes;
  const int64_t Available = platform::AvailableMemoryBytes();
  if (Available >= 0 && Rows > Available / BytesPerCsvPass)
    Fail(CsvPath, "its " + std::to_string(Rows) + " passes need more memory than is available (" +
                      std::to_string(Available >> 20) + " MB)");
  const std::uintmax_t Limit = static_cast<std::uintmax_t>(Rows + 1) * MaxCsvRowBytes;
  TFile Csv = OpenRegular(
      CsvPath, Limit,
      std::to_string(Limit) + " bytes, the most that a CSV of the JSON's " + std::to_string(Rows) + " passes can hold");
  TCsvPasses Passes = TCsvReader(CsvPath, Rows).Read(Csv.get());
  const TDisagree Disagree = [&CsvPath](const std::string& What) {
    Fail(CsvPath, "it disagrees with its JSON: " + What);
  };
  CheckRepeats(Disagree, B, Passes);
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
  if (!B.Durations.empty()) FromCsv = SummarizeAscending(B.Durations, Nanoseconds);
  CheckAgainstJson(Disagree, B, FromCsv, Failed, Counts);
  // The passes give the intervals (an older export has none).
  B.Summary.All = FromCsv;
}

}  // namespace

std::string CsvBeside(const std::string& JsonPath) { return WithoutTypedExtension(JsonPath, {"json"}) + ".csv"; }

TBaseline ReadBaseline(const std::string& JsonPath) { return ReadExport(JsonPath).Baseline; }

TExport ReadExport(const std::string& JsonPath) {
  try {
    const TJson J = ParseJson(JsonPath, ReadJsonText(JsonPath));
    TExport E{BaselineFromJson(JsonPath, J), SetupOfExport(J)};
    ReadCsvBeside(JsonPath, E.Baseline);
    return E;
  } catch (const std::bad_alloc&) {
    Fail(JsonPath, "there is not enough memory to read it");
  } catch (const TJson::exception& E) {
    // Every field is checked before it is taken; this is the library's word on what was missed.
    Fail(JsonPath, std::string("it is no export of Velmora (") + E.what() + ")");
  }
}
