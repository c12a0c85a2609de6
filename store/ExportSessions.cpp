#include "store/ExportSessions.h"

#include <nlohmann/json.hpp>

#include "engine/IsoTime.h"
#include "store/StoreError.h"
#include "store/UtcTime.h"

namespace {

using TJson = nlohmann::ordered_json;

std::string Dump(const TJson& J) { return J.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// FNV-1a of the export's text: two runs that started in one millisecond on one machine differ in it,
// and one file read twice does not. Fixed here, so that the key stays the same from build to build.
std::string TextHash(const std::string& Text) {
  uint64_t Hash = 14695981039346656037ULL;
  for (const char C : Text) {
    Hash ^= static_cast<unsigned char>(C);
    Hash *= 1099511628211ULL;
  }
  char Hex[17];
  for (int I = 15; I >= 0; --I, Hash >>= 4) Hex[I] = "0123456789abcdef"[Hash & 15];
  Hex[16] = '\0';
  return Hex;
}

std::optional<int64_t> OptionalInteger(const TJson& J) {
  return J.is_number_integer() ? std::optional<int64_t>(J.get<int64_t>()) : std::nullopt;
}

// The comparison's p99 verdict and its gates, on the session it judged.
void AddComparison(TStoredSession& S, const TJson& C) {
  S.ComparisonJson = Dump(C);
  S.ComparisonMode = C.value("mode", std::string());
  const TJson& Rows = C.contains("percentiles") ? C["percentiles"] : TJson();
  if (Rows.is_object() && Rows.contains("99") && Rows["99"].contains("verdict"))
    S.Verdict = Rows["99"]["verdict"].get<std::string>();
  if (C.contains("gates") && C["gates"].is_array() && !C["gates"].empty()) {
    std::string Outcomes;
    for (const TJson& G : C["gates"])
      Outcomes +=
          (Outcomes.empty() ? "" : "; ") + G.value("rule", std::string()) + " " + G.value("outcome", std::string());
    S.GateOutcome = Outcomes;
  }
}

std::optional<std::string> OptionalText(const TJson& J) {
  return J.is_string() ? std::optional<std::string>(J.get<std::string>()) : std::nullopt;
}

std::string TextOf(const TJson& Object, const char* Key) {
  return Object.is_object() && Object.contains(Key) && Object[Key].is_string() ? Object[Key].get<std::string>() : "";
}

// The machine's identity as the export's "system" gives it: the kernel's text "Linux 6.1.0-18-amd64"
// is the system's name and its release.
void AddMachine(TStoredSession& S, const TJson& B) {
  const TJson& System = B.contains("system") ? B["system"] : TJson();
  S.Host = TextOf(System, "host");
  S.CpuModel = TextOf(System, "cpu_model");
  if (System.is_object() && System.contains("logical_cpus")) S.LogicalCpus = OptionalInteger(System["logical_cpus"]);
  const std::string Kernel = TextOf(System, "kernel");
  const std::size_t Space = Kernel.find(' ');
  S.Os = Kernel.substr(0, Space);
  S.Kernel = Space == std::string::npos ? "" : Kernel.substr(Space + 1);
}

void AddLibrary(TStoredSession& S, const TJson& L) {
  if (!L.is_object() || !L.contains("sha256") || !L["sha256"].is_string()) return;
  S.LibrarySha256 = L["sha256"].get<std::string>();
  S.Libraries.push_back({TextOf(L, "path"), L.contains("size_bytes") ? OptionalInteger(L["size_bytes"]) : std::nullopt,
                         L.contains("modified_utc") ? OptionalText(L["modified_utc"]) : std::nullopt, *S.LibrarySha256,
                         L.contains("file_version") ? OptionalText(L["file_version"]) : std::nullopt});
}

TStoredSession SessionOf(const TJson& B, std::size_t Position, const std::string& Machine, const std::string& Whole) {
  if (!B.is_object() || !B.contains("benchmark") || !B["benchmark"].is_string() || !B.contains("passes"))
    throw EStoreError("it is no export of velmora-run (no benchmark and passes)");
  TStoredSession S;
  S.Benchmark = B["benchmark"].get<std::string>();
  S.Machine = Machine;
  // The machine's name (--machine, else the host's), where the export has one; older exports: the host.
  if (S.Machine.empty() && B.contains("system") && B["system"].is_object()) {
    const TJson& System = B["system"];
    S.Machine = System.contains("machine") && System["machine"].is_string() ? System["machine"].get<std::string>()
                                                                            : System.value("host", std::string());
  }
  AddMachine(S, B);
  int64_t StartedMs = 0;
  if (B.contains("started") && B["started"].is_string() && ParseIsoTime(B["started"].get<std::string>(), StartedMs))
    S.StartedUtc = UtcIsoTime(StartedMs);
  S.Passes = B["passes"].get<int64_t>();
  S.Failed = B.value("failed_passes", int64_t{0});
  if (B.contains("repeats") && B["repeats"].is_array()) S.Repeats = static_cast<int64_t>(B["repeats"].size());
  S.OptionsJson = Dump(B.value("options", TJson::object()));
  S.ConditionsJson = Dump(B.value("conditions", TJson::object()));
  TJson Failed = TJson::object();
  if (B.contains("statuses") && B["statuses"].is_object())
    for (const auto& [Status, Count] : B["statuses"].items())
      if (Status != "0") Failed[Status] = Count;
  S.FailedJson = Dump(Failed);
  S.DisturbanceJson = Dump(B.contains("run") ? B["run"] : TJson());
  const TJson& Values = B.contains("percentiles_ns") ? B["percentiles_ns"] : TJson();
  const TJson& Intervals = B.contains("percentile_ci95_ns") ? B["percentile_ci95_ns"] : TJson();
  if (Values.is_object())
    for (const auto& [Key, Value] : Values.items()) {
      TStoredPercentile P{Key, Value.get<int64_t>(), std::nullopt, std::nullopt};
      if (Intervals.is_object() && Intervals.contains(Key) && Intervals[Key].size() == 2) {
        P.LowNs = OptionalInteger(Intervals[Key][0]);
        P.HighNs = OptionalInteger(Intervals[Key][1]);
      }
      S.Percentiles.push_back(std::move(P));
    }
  AddLibrary(S, B.contains("library") ? B["library"] : TJson());
  if (B.contains("histogram") && !B["histogram"].is_null()) S.HistogramJson = Dump(B["histogram"]);
  // A session is the same session wherever it comes from: the file, or the run that wrote it.
  S.Key = Dump(TJson::array({S.Machine, S.Benchmark, S.StartedUtc, Position, TextHash(Whole)}));
  S.ExportJson = Whole;
  return S;
}

}  // namespace

std::vector<TStoredSession> ExportSessions(const std::string& Json, const std::string& Machine) {
  TJson J;
  try {
    J = TJson::parse(Json);
  } catch (const nlohmann::json::exception& E) {
    throw EStoreError(std::string("it is no JSON: ") + E.what());
  }
  std::vector<TStoredSession> Sessions;
  try {
    if (J.is_object() && J.contains("benchmarks") && J["benchmarks"].is_array()) {
      for (std::size_t I = 0; I < J["benchmarks"].size(); ++I)
        Sessions.push_back(SessionOf(J["benchmarks"][I], I, Machine, Json));
    } else {
      Sessions.push_back(SessionOf(J, 0, Machine, Json));
    }
  } catch (const nlohmann::json::exception& E) {
    throw EStoreError(std::string("it is no export of velmora-run: ") + E.what());
  }
  // The comparison belongs to the session it judged: its "now" is that benchmark ("X" or "X with
  // LIBRARY"); side A of blocks comes first.
  if (J.contains("comparison") && J["comparison"].is_object() && !Sessions.empty()) {
    const std::string Now = J["comparison"].value("now", std::string());
    TStoredSession* Judged = &Sessions.front();
    for (TStoredSession& S : Sessions)
      if (Now == S.Benchmark || Now.rfind(S.Benchmark + " with ", 0) == 0) {
        Judged = &S;
        break;
      }
    AddComparison(*Judged, J["comparison"]);
  }
  return Sessions;
}
