#include "store/ResultsStore.h"

#include "store/SchemaMigrations.h"
#include "store/SessionIdentity.h"
#include "store/UtcTime.h"

namespace {

TSqlValue Text(const std::optional<int64_t>& V) { return V ? TSqlValue(std::to_string(*V)) : TSqlValue(); }

std::optional<int64_t> Number(const TSqlValue& V) { return V ? std::optional<int64_t>(std::stoll(*V)) : std::nullopt; }

}  // namespace

TResultsStore::TResultsStore(std::unique_ptr<TSqlDatabase> Db) : Db_(std::move(Db)) { Found_ = MigrateSchema(*Db_); }

int TResultsStore::Add(const std::vector<TStoredSession>& Sessions) {
  const std::string Now = UtcIsoTime(NowUnixMs());
  int Added = 0;
  Db_->Begin();
  try {
    for (const TStoredSession& S : Sessions) {
      const std::vector<TSqlRow> New = Db_->Execute(
          "INSERT INTO sessions (session_key, machine, benchmark, kind, started_utc, passes, failed_passes, repeats,"
          " options, conditions, failed_by_status, disturbance, library_sha256, comparison_mode, verdict,"
          " gate_outcome, comparison, export_json, stored_utc)"
          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
          " ON CONFLICT (session_key) DO NOTHING RETURNING session_key",
          {S.Key, S.Machine, S.Benchmark, S.Kind, S.StartedUtc, std::to_string(S.Passes), std::to_string(S.Failed),
           std::to_string(S.Repeats), S.OptionsJson, S.ConditionsJson, S.FailedJson, S.DisturbanceJson, S.LibrarySha256,
           S.ComparisonMode, S.Verdict, S.GateOutcome, S.ComparisonJson, S.ExportJson, Now});
      // A session already stored (by the run, before --record; or an export imported again) joins
      // the history once, its first recording kept.
      if (S.Recorded)
        Db_->Execute("UPDATE sessions SET recorded_utc = ? WHERE session_key = ? AND recorded_utc IS NULL",
                     {Now, S.Key});
      if (New.empty()) continue;
      ++Added;
      WriteSessionIdentity(*Db_, S);
      for (const TStoredPercentile& P : S.Percentiles)
        Db_->Execute(
            "INSERT INTO percentiles (session_key, percentile, value_ns, ci95_low_ns, ci95_high_ns)"
            " VALUES (?, ?, ?, ?, ?)",
            {S.Key, P.Key, std::to_string(P.ValueNs), Text(P.LowNs), Text(P.HighNs)});
    }
    Db_->Commit();
  } catch (...) {
    Db_->Rollback();
    throw;
  }
  return Added;
}

std::vector<TSessionLine> TResultsStore::Sessions(const std::string& Benchmark) {
  const std::vector<TSqlRow> Rows = Db_->Execute(
      "SELECT s.started_utc, s.machine, s.benchmark, s.kind, s.library_sha256,"
      " (SELECT p.value_ns FROM percentiles p WHERE p.session_key = s.session_key AND p.percentile = '50'),"
      " (SELECT p.value_ns FROM percentiles p WHERE p.session_key = s.session_key AND p.percentile = '99'),"
      " s.verdict, s.gate_outcome"
      " FROM sessions s WHERE (? = '' OR s.benchmark = ?) ORDER BY s.started_utc, s.machine, s.session_key",
      {Benchmark, Benchmark});
  std::vector<TSessionLine> Lines;
  for (const TSqlRow& R : Rows)
    Lines.push_back({R[0].value_or(""), R[1].value_or(""), R[2].value_or(""), R[3].value_or(""), R[4], Number(R[5]),
                     Number(R[6]), R[7], R[8]});
  return Lines;
}

std::vector<TRecordedSession> TResultsStore::Recorded(const std::string& Benchmark) {
  std::vector<TRecordedSession> Sessions;
  for (const TSqlRow& R : Db_->Execute("SELECT session_key, machine, started_utc, export_json FROM sessions"
                                       " WHERE recorded_utc IS NOT NULL AND benchmark = ?"
                                       " ORDER BY started_utc, session_key",
                                       {Benchmark}))
    Sessions.push_back({R[0].value_or(""), R[1].value_or(""), R[2].value_or(""), R[3].value_or("")});
  return Sessions;
}

std::vector<TTrendRow> TResultsStore::TrendRows() {
  const std::vector<TSqlRow> Rows = Db_->Execute(
      "SELECT s.session_key, s.machine, s.benchmark, s.started_utc, s.library_sha256, s.gate_outcome,"
      " p.percentile, p.value_ns, p.ci95_low_ns, p.ci95_high_ns"
      " FROM sessions s JOIN percentiles p ON p.session_key = s.session_key"
      " WHERE s.started_utc <> '' AND p.percentile IN ('50', '99', '99.9')"
      " ORDER BY s.machine, s.benchmark, s.started_utc, s.session_key");
  std::vector<TTrendRow> Trend;
  for (const TSqlRow& R : Rows) {
    if (Trend.empty() || Trend.back().Key != R[0]) {
      Trend.push_back({R[0].value_or(""), R[1].value_or(""), R[2].value_or(""), R[3].value_or(""), R[4], R[5], {}});
    }
    Trend.back().Percentiles.push_back({R[6].value_or(""), Number(R[7]).value_or(0), Number(R[8]), Number(R[9])});
  }
  return Trend;
}
