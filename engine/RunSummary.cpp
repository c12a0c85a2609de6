/*
 * Summarises a finished record into nearest-rank percentiles, extremes, mean and population
 * spread, over all passes and over the successful ones, and exports it as CSV and JSON. Summarize
 * works from two accessors, one giving durations by ascending rank and one visiting them in pass
 * order, so the same code serves the whole record and the status-0 subset. SuccessfulAtRanks finds
 * the subset's ranks by skipping failed durations in the already sorted array. WriteCsv streams
 * rows in chunks, ExportJson builds a fixed-shape document with the small TJson writer, and
 * WriteExportFiles commits both files only after both are synced and closed.
 */
#include "RunSummary.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <stdexcept>

#include "platform/LocalTime.h"
#include "platform/ReplaceFile.h"

// Whole percent, then up to two decimal digits with a trailing zero dropped: 9990 gives "99" and
// ".9", 9999 gives "99.99", and 10000 gives "100".
std::string PercentileKey(int32_t Hundredths) {
  std::string Key = std::to_string(Hundredths / 100);
  int32_t Fraction = Hundredths % 100;
  if (Fraction != 0) {
    Key += '.';
    Key += static_cast<char>('0' + Fraction / 10);
    if (Fraction % 10 != 0) Key += static_cast<char>('0' + Fraction % 10);
  }
  return Key;
}

int64_t NearestRank(int32_t Hundredths, int64_t N) noexcept {
  // Adding 9999 before the division rounds up: 9900 with N 101 gives (999900 + 9999) / 10000 =
  // 100, the ceiling of 99.99; p0 gives 0 and is clamped to rank 1.
  const int64_t Rank = (static_cast<int64_t>(Hundredths) * N + 9999) / 10000;
  return std::clamp<int64_t>(Rank, 1, N);
}

namespace {

// Ranks, extremes and the spread of N durations, given in ascending order by At(rank) and in any
// order by Each(visitor) for the mean, which sums in pass order as the window's figures do.
template <typename TAt, typename TEach>
TSummary Summarize(int64_t N, const TAt& At, const TEach& Each) {
  TSummary S;
  S.Passes = N;
  // An empty set keeps every figure at zero and never calls At, which would index past the arrays.
  if (N == 0) return S;
  S.Minimum = At(1);
  S.Maximum = At(N);
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I)
    S.Percentiles[I] = At(NearestRank(SummaryPercentiles[I], N));
  double Sum = 0.0;
  Each([&Sum](double D) { Sum += D; });
  S.Mean = Sum / static_cast<double>(N);
  // A second pass sums the squared deviations from the mean already found, rather than a sum of
  // squares.
  double Squares = 0.0;
  Each([&Squares, Mean = S.Mean](double D) {
    const double Dev = Mean - D;
    Squares += Dev * Dev;
  });
  S.StdDev = std::sqrt(Squares / static_cast<double>(N));
  return S;
}

// A record whose arrays disagree (a run that ended early) is summarised as empty rather than read
// out of bounds.
bool Consistent(const TbufType& Rec) {
  return Rec.SortedPasses.size() == Rec.Passes.size() && Rec.Results.size() == Rec.Passes.size();
}

}  // namespace

namespace {

// The successful passes' durations at the given ascending ranks (ascending, 1-based), read from the
// sorted passes by skipping the failed passes' durations (equal durations are interchangeable). Only
// the failed passes' durations are sorted; nothing is copied.
std::vector<double> SuccessfulAtRanks(const TbufType& Rec, const std::vector<int64_t>& Ranks) {
  // Sorting the failed durations ascending lets the walk below match them off as a merge, each
  // failed duration cancelling exactly one equal entry of the sorted passes.
  std::vector<double> Failed;
  for (std::size_t I = 0; I < Rec.Passes.size(); ++I)
    if (Rec.Results[I] != 0) Failed.push_back(Duration(Rec.Passes[I]));
  std::sort(Failed.begin(), Failed.end());
  std::vector<double> Values(Ranks.size());
  std::size_t J = 0, Next = 0;
  int64_t Rank = 0;
  // SortedPasses holds the longest first, so walking it backwards visits durations in ascending
  // order. Example: durations 3 ok, 5 failed, 5 ok, 7 ok give Failed [5]; one 5 is skipped, so
  // successful ranks 1, 2 and 3 are 3, 5 and 7.
  for (auto It = Rec.SortedPasses.rbegin(); It != Rec.SortedPasses.rend() && Next < Ranks.size(); ++It) {
    const double D = Duration(*It);
    while (J < Failed.size() && Failed[J] < D) ++J;
    if (J < Failed.size() && Failed[J] == D) {
      ++J;
      continue;
    }
    ++Rank;
    while (Next < Ranks.size() && Ranks[Next] == Rank) Values[Next++] = D;
  }
  return Values;
}

}  // namespace

TRunSummary SummarizeRecord(const TbufType& Rec) {
  TRunSummary R;
  R.Name = Rec.Name;
  R.StartedUnixMs = Rec.StartedUnixMs;
  // A record with inconsistent arrays or no passes keeps only its name and start, with zero passes
  // in both summaries.
  if (!Consistent(Rec) || Rec.Passes.empty()) return R;
  const int64_t N = static_cast<int64_t>(Rec.Passes.size());
  int64_t Zero = 0;
  // An ordered map makes Statuses come out ascending, with 0 first.
  std::map<uint32_t, int64_t> Others;
  for (const uint32_t Status : Rec.Results) {
    if (Status == 0)
      ++Zero;
    else
      ++Others[Status];
  }
  if (Zero > 0) R.Statuses.emplace_back(0u, Zero);
  for (const auto& [Status, Count] : Others) R.Statuses.emplace_back(Status, Count);
  R.Failed = N - Zero;
  R.All = Summarize(
      N, [&Rec](int64_t Rank) { return DurationAtRank(Rec, Rank); },
      [&Rec](const auto& Visit) {
        for (const TTimedPass& Pass : Rec.Passes) Visit(Duration(Pass));
      });
  // When every pass failed, neither branch runs and Successful keeps its defaults with zero
  // passes.
  if (R.Failed == 0) {
    R.Successful = R.All;
  } else if (Zero > 0) {
    // The ranks asked for: minimum, the percentiles, maximum, in ascending order.
    std::vector<int64_t> Ranks = {1};
    for (const int32_t P : SummaryPercentiles) Ranks.push_back(NearestRank(P, Zero));
    Ranks.push_back(Zero);
    const std::vector<double> Values = SuccessfulAtRanks(Rec, Ranks);
    // Summarize asks only for rank 1, Zero and NearestRank of each percentile over Zero, and all
    // of these are in Ranks.
    auto At = [&Ranks, &Values](int64_t Rank) {
      return Values[static_cast<std::size_t>(std::find(Ranks.begin(), Ranks.end(), Rank) - Ranks.begin())];
    };
    R.Successful = Summarize(Zero, At, [&Rec](const auto& Visit) {
      for (std::size_t I = 0; I < Rec.Passes.size(); ++I)
        if (Rec.Results[I] == 0) Visit(Duration(Rec.Passes[I]));
    });
  }
  return R;
}

TBaseline MakeBaseline(const TbufType& Rec) {
  TBaseline B;
  B.Summary = SummarizeRecord(Rec);
  // With no passes or inconsistent arrays, the baseline has its summary but no durations.
  if (B.Summary.All.Passes == 0) return B;
  const std::size_t N = Rec.SortedPasses.size();
  B.Durations.resize(N);
  double* const Out = B.Durations.data();
  const TTimedPass* const In = Rec.SortedPasses.data();
  // Reading SortedPasses back to front turns its longest-first order into ascending durations.
  for (std::size_t I = 0; I < N; ++I) Out[I] = Duration(In[N - 1 - I]);
  return B;
}

// P 0.99 gives 2 and P 0.999 gives 3.
double SpectrumX(double P) noexcept { return -std::log10(1.0 - P); }

std::string Fixed3(double Value, char DecimalSeparator) {
  if (!std::isfinite(Value)) return Value != Value ? "NaN" : (Value > 0 ? "INF" : "-INF");
  // Rounds in thousandths: 12.3456 scales to 12345.6, rounds to 12346 and prints "12.346", while
  // -1.5 prints "-1.500".
  const double Scaled = std::nearbyint(Value * 1000.0);
  const bool Negative = Scaled < 0;
  // Beyond 2^63 thousandths the figure is far outside any duration; print what double holds.
  if (std::fabs(Scaled) >= 9.2e18) {
    char Buf[64];
    std::snprintf(Buf, sizeof Buf, "%.3f", Value);
    return Buf;
  }
  const uint64_t Thousandths = static_cast<uint64_t>(std::fabs(Scaled));
  // A value that rounds to zero thousandths, such as -0.0004, prints without a minus sign.
  std::string Text = Negative && Thousandths != 0 ? "-" : "";
  Text += std::to_string(Thousandths / 1000);
  Text += DecimalSeparator;
  const uint64_t Fraction = Thousandths % 1000;
  Text += static_cast<char>('0' + Fraction / 100);
  Text += static_cast<char>('0' + Fraction / 10 % 10);
  Text += static_cast<char>('0' + Fraction % 10);
  return Text;
}

std::string IsoLocalTime(int64_t UnixMs) {
  // Integer division truncates toward zero, so a negative millisecond part is borrowed from the
  // seconds: -1 ms becomes second -1 and 999 ms.
  int64_t Seconds = UnixMs / 1000, Ms = UnixMs % 1000;
  if (Ms < 0) {
    Ms += 1000;
    --Seconds;
  }
  tm Local{};
  long Offset = 0;
  platform::LocalCalendar(Seconds, Local, Offset);
  // The offset is formatted as seconds from UTC: -16200 gives "-04:30".
  const long AbsOffset = Offset < 0 ? -Offset : Offset;
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld", Local.tm_year + 1900,
                Local.tm_mon + 1, Local.tm_mday, Local.tm_hour, Local.tm_min, Local.tm_sec, static_cast<int>(Ms),
                Offset < 0 ? '-' : '+', AbsOffset / 3600, AbsOffset % 3600 / 60);
  return Buf;
}

namespace {

// Whole nanoseconds of a duration in µs; the counter's ticks are nanoseconds, so this recovers them.
int64_t Nanoseconds(double Us) { return static_cast<int64_t>(std::nearbyint(Us * 1000.0)); }

void AppendInt(std::string& Out, int64_t V) {
  char Buf[24];
  // 24 bytes hold any int64 in decimal, sign included.
  const auto End = std::to_chars(Buf, Buf + sizeof Buf, V).ptr;
  Out.append(Buf, End);
}

}  // namespace

void WriteCsv(const TbufType& Rec, const std::function<void(std::string_view)>& Out) {
  std::string Chunk = "pass,start_us,end_us,duration_ns,status\n";
  Chunk.reserve(1 << 20);
  // A record whose arrays disagree gets the header alone.
  const std::size_t N = Consistent(Rec) ? Rec.Passes.size() : 0;
  for (std::size_t I = 0; I < N; ++I) {
    const TTimedPass& Pass = Rec.Passes[I];
    AppendInt(Chunk, static_cast<int64_t>(I));
    Chunk += ',';
    Chunk += Fixed3(Pass.Start);
    Chunk += ',';
    Chunk += Fixed3(Pass.End);
    Chunk += ',';
    AppendInt(Chunk, Nanoseconds(Duration(Pass)));
    Chunk += ',';
    AppendInt(Chunk, Rec.Results[I]);
    Chunk += '\n';
    // Each chunk is flushed just short of a megabyte; clear keeps the reserved capacity, so later
    // chunks do not reallocate.
    if (Chunk.size() > (1 << 20) - 128) {
      Out(Chunk);
      Chunk.clear();
    }
  }
  if (!Chunk.empty()) Out(Chunk);
}

std::string ExportCsv(const TbufType& Rec) {
  std::string Text;
  WriteCsv(Rec, [&Text](std::string_view Chunk) { Text += Chunk; });
  return Text;
}

namespace {

std::string JsonString(const std::string& S) {
  std::string Out = "\"";
  for (const char C : S) {
    const unsigned char U = static_cast<unsigned char>(C);
    if (C == '"' || C == '\\') {
      Out += '\\';
      Out += C;
    } else if (U < 0x20) {
      char Buf[8];
      std::snprintf(Buf, sizeof Buf, "\\u%04x", U);
      Out += Buf;
    } else {
      Out += C;
    }
  }
  return Out + "\"";
}

// A small writer of indented JSON objects: enough for the export's fixed shape.
class TJson {
 public:
  std::string Text;
  void Open(const std::string& Key = {}) {
    KeyPart(Key);
    Text += '{';
    ++Depth_;
    First_ = true;
  }
  // The closing brace goes on its own line at the outer depth. Setting First_ false makes the next
  // sibling start with a comma. Each Open needs one Close.
  void Close() {
    --Depth_;
    Text += '\n';
    Text.append(static_cast<std::size_t>(Depth_) * 2, ' ');
    Text += '}';
    First_ = false;
  }
  // Value goes in unescaped, so it must already be JSON text such as a number, true, false or
  // null.
  void Raw(const std::string& Key, const std::string& Value) {
    KeyPart(Key);
    Text += Value;
  }
  void Str(const std::string& Key, const std::string& Value) { Raw(Key, JsonString(Value)); }
  void Int(const std::string& Key, int64_t Value) { Raw(Key, std::to_string(Value)); }
  void Bool(const std::string& Key, bool Value) { Raw(Key, Value ? "true" : "false"); }

 private:
  // At depth 0, nothing precedes the value. Otherwise the member gets a comma unless it is first,
  // then a new line and two spaces per level.
  void KeyPart(const std::string& Key) {
    if (Depth_ == 0) return;
    if (!First_) Text += ',';
    First_ = false;
    Text += '\n';
    Text.append(static_cast<std::size_t>(Depth_) * 2, ' ');
    Text += JsonString(Key) + ": ";
  }
  int Depth_ = 0;
  bool First_ = true;
};

void SummaryFields(TJson& J, const TRunSummary& S) {
  J.Str("benchmark", S.Name);
  J.Int("passes", S.All.Passes);
  J.Int("failed_passes", S.Failed);
  // A zero start time is exported as null.
  if (S.StartedUnixMs != 0)
    J.Str("started", IsoLocalTime(S.StartedUnixMs));
  else
    J.Raw("started", "null");
  if (S.All.Passes > 0) {
    J.Open("percentiles_ns");
    for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I)
      J.Int(PercentileKey(SummaryPercentiles[I]), Nanoseconds(S.All.Percentiles[I]));
    J.Close();
    // Mean and spread stay fractional: µs times 1000, printed with three decimals.
    J.Raw("mean_ns", Fixed3(S.All.Mean * 1000.0));
    J.Raw("stddev_ns", Fixed3(S.All.StdDev * 1000.0));
  } else {
    J.Raw("percentiles_ns", "null");
    J.Raw("mean_ns", "null");
    J.Raw("stddev_ns", "null");
  }
  J.Open("statuses");
  for (const auto& [Status, Count] : S.Statuses) J.Int(std::to_string(Status), Count);
  J.Close();
}

}  // namespace

std::string ExportJson(const TbufType& Rec, const TRunSummary& Summary, const TClockDescription& Clock,
                       const TSystemDescription& System, const TBaseline* Baseline) {
  TJson J;
  J.Open();
  SummaryFields(J, Summary);
  J.Open("options");
  J.Bool("high_priority_requested", Rec.HighPriority);
  J.Bool("high_priority_obtained", Rec.PriorityObtained);
  J.Bool("process_messages", Rec.ProcessMessages);
  J.Bool("random_delays", Rec.RandomDelays);
  J.Close();
  J.Open("clock");
  J.Str("source", Clock.Source);
  J.Int("ticks_per_second", Clock.TicksPerSecond);
  J.Int("resolution_ns", Clock.ResolutionNs);
  J.Raw("floor_ns", Fixed3(Clock.FloorNs));
  J.Close();
  J.Open("system");
  J.Str("host", System.Host);
  J.Str("kernel", System.Kernel);
  J.Str("cpu_model", System.CpuModel);
  J.Int("logical_cpus", System.LogicalCpus);
  J.Close();
  // The run object appears only when usage was measured. A negative CPU number and unknown counts
  // are written as null.
  if (Rec.Usage.Measured) {
    J.Open("run");
    auto Cpu = [](int C) { return C < 0 ? std::string("null") : std::to_string(C); };
    J.Raw("cpu_first", Cpu(Rec.Usage.CpuFirst));
    J.Raw("cpu_last", Cpu(Rec.Usage.CpuLast));
    if (Rec.Usage.CountsKnown) {
      J.Int("voluntary_context_switches", Rec.Usage.VoluntarySwitches);
      J.Int("involuntary_context_switches", Rec.Usage.InvoluntarySwitches);
      J.Int("minor_page_faults", Rec.Usage.MinorFaults);
    } else {
      J.Raw("voluntary_context_switches", "null");
      J.Raw("involuntary_context_switches", "null");
      J.Raw("minor_page_faults", "null");
    }
    J.Close();
  } else {
    J.Raw("run", "null");
  }
  if (Baseline != nullptr) {
    J.Open("baseline");
    // The baseline is exported by its summary only, without its durations.
    SummaryFields(J, Baseline->Summary);
    J.Close();
  } else {
    J.Raw("baseline", "null");
  }
  J.Close();
  return J.Text + "\n";
}

namespace {

std::string ErrorText(const std::string& Path, int Error) {
  return "Cannot write file \"" + Path + "\". " + std::strerror(Error);
}

// A file being written under a temporary name next to its final one; removed unless committed.
class TPendingFile {
 public:
  explicit TPendingFile(const std::string& Path) : Path_(Path) {
    static std::atomic<unsigned> Counter{0};
    // The process id and a counter shared by every instance in the process keep the temporary
    // names of pending files for the same path apart.
    Temp_ = Path + ".tmp-" + std::to_string(platform::ProcessId()) + "-" + std::to_string(Counter++);
    Fd_ = platform::CreateNewFile(Temp_);
    if (Fd_ < 0) throw std::runtime_error(ErrorText(Path_, errno));
  }
  // An uncommitted file's temporary is removed, whether the export threw or simply ended before
  // Commit.
  ~TPendingFile() {
    if (Fd_ >= 0) platform::CloseFile(Fd_);
    if (!Renamed_) platform::RemoveFile(Temp_);
  }
  TPendingFile(const TPendingFile&) = delete;
  TPendingFile& operator=(const TPendingFile&) = delete;

  void Write(std::string_view Data) {
    while (!Data.empty()) {
      // After a short write, only the written part is dropped and the loop continues. An
      // interrupted write is retried, and any other failure throws with the final path in the
      // message.
      const long Done = platform::WriteToFile(Fd_, Data.data(), Data.size());
      if (Done < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error(ErrorText(Path_, errno));
      }
      Data.remove_prefix(static_cast<std::size_t>(Done));
    }
  }
  // Everything is on the disk and the descriptor closed; only the rename is left.
  void Finish() {
    // An EINVAL from the sync is not treated as a failure.
    if (platform::SyncFile(Fd_) != 0 && errno != EINVAL) throw std::runtime_error(ErrorText(Path_, errno));
    const int Fd = Fd_;
    // Fd_ is cleared before the close, so the destructor does not close the descriptor again even
    // when this close fails.
    Fd_ = -1;
    if (platform::CloseFile(Fd) != 0) throw std::runtime_error(ErrorText(Path_, errno));
  }
  void Commit() {
    if (platform::MoveIntoPlace(Temp_, Path_) != 0) throw std::runtime_error(ErrorText(Path_, errno));
    Renamed_ = true;
  }

 private:
  std::string Path_;
  std::string Temp_;
  int Fd_ = -1;
  bool Renamed_ = false;
};

}  // namespace

void WriteExportFiles(const std::string& Base, const TbufType& Rec, const std::string& Json) {
  // Both files are written, synced and closed before either is renamed. A failure up to that point
  // throws, and the destructors delete both temporaries, leaving the final names as they were.
  TPendingFile Csv(Base + ".csv");
  WriteCsv(Rec, [&Csv](std::string_view Chunk) { Csv.Write(Chunk); });
  Csv.Finish();
  TPendingFile JsonFile(Base + ".json");
  JsonFile.Write(Json);
  JsonFile.Finish();
  Csv.Commit();
  JsonFile.Commit();
}
