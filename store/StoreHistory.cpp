#include "store/StoreHistory.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "engine/files/ExportReader.h"

namespace {

// The export of the session alone: a sweep's benchmark at the place its key gives (each benchmark
// of a sweep holds every key of an export of one benchmark).
std::string OneBenchmarkExport(const TRecordedSession& S) {
  const nlohmann::json Key = nlohmann::json::parse(S.Key, nullptr, false);
  if (!Key.is_array() || Key.size() < 4 || !Key[3].is_number_unsigned()) return S.ExportJson;
  const nlohmann::json Export = nlohmann::json::parse(S.ExportJson, nullptr, false);
  if (!Export.is_object() || !Export.contains("benchmarks")) return S.ExportJson;
  const std::size_t Position = Key[3].get<std::size_t>();
  const nlohmann::json& Benchmarks = Export["benchmarks"];
  return Benchmarks.is_array() && Position < Benchmarks.size() ? Benchmarks[Position].dump() : S.ExportJson;
}

}  // namespace

THistory ReadStoreHistory(TResultsStore& Store, const std::string& Benchmark, int64_t NowUnixMs) {
  THistory History;
  for (const TRecordedSession& S : Store.Recorded(Benchmark)) {
    // Named as the list of sessions shows it: the machine and the start.
    const std::string Name = S.Machine + " " + S.StartedUtc;
    try {
      TExport Read = ReadExportText(Name, OneBenchmarkExport(S));
      History.Sessions.push_back({Name, std::move(Read.Baseline), std::move(Read.Setup)});
    } catch (const std::exception& E) {
      History.Unread.push_back(E.what());
    }
  }
  KeepEachSessionOnce(History, NowUnixMs);
  return History;
}
