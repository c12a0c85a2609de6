#include "store/SchemaMigrations.h"

#include <array>
#include <string>
#include <vector>

#include "store/ExportSessions.h"
#include "store/SessionIdentity.h"
#include "store/StoreError.h"
#include "store/UtcTime.h"

namespace {

// Sessions stored before their row had the machine's identity and the library files get them from
// the export each one keeps (stored with no --machine name, so the key found again is theirs).
void FillIdentityFromExports(TSqlDatabase& Db) {
  for (const TSqlRow& Row : Db.Execute("SELECT session_key, export_json FROM sessions")) {
    std::vector<TStoredSession> Sessions;
    try {
      Sessions = ExportSessions(Row[1].value_or(""), "");
    } catch (const EStoreError&) {
      continue;  // kept as it is: its export says nothing more
    }
    for (const TStoredSession& S : Sessions)
      if (S.Key == Row[0]) WriteSessionIdentity(Db, S);
  }
}

struct TMigration {
  std::vector<const char*> Statements;
  void (*Then)(TSqlDatabase&) = nullptr;
};

// Migrations[V] brings version V to V + 1. Types both databases read alike: TEXT, BIGINT.
const std::array<TMigration, CurrentSchemaVersion> Migrations = {{
    {{"CREATE TABLE sessions ("
      " session_key TEXT PRIMARY KEY,"
      " machine TEXT NOT NULL,"
      " benchmark TEXT NOT NULL,"
      " kind TEXT NOT NULL,"
      " started_utc TEXT NOT NULL,"
      " passes BIGINT NOT NULL,"
      " failed_passes BIGINT NOT NULL,"
      " repeats BIGINT NOT NULL,"
      " options TEXT NOT NULL,"
      " conditions TEXT NOT NULL,"
      " failed_by_status TEXT NOT NULL,"
      " disturbance TEXT NOT NULL,"
      " library_sha256 TEXT,"
      " comparison_mode TEXT,"
      " verdict TEXT,"
      " gate_outcome TEXT,"
      " comparison TEXT,"
      " export_json TEXT NOT NULL,"
      " stored_utc TEXT NOT NULL)",
      "CREATE INDEX sessions_by_benchmark ON sessions (benchmark, started_utc)",
      "CREATE TABLE percentiles ("
      " session_key TEXT NOT NULL REFERENCES sessions (session_key) ON DELETE CASCADE,"
      " percentile TEXT NOT NULL,"
      " value_ns BIGINT NOT NULL,"
      " ci95_low_ns BIGINT,"
      " ci95_high_ns BIGINT,"
      " PRIMARY KEY (session_key, percentile))"}},
    // The machine's identity, the library files, the histogram, and the sessions --record (or
    // --import) made part of the history.
    {{"ALTER TABLE sessions ADD COLUMN host TEXT", "ALTER TABLE sessions ADD COLUMN cpu_model TEXT",
      "ALTER TABLE sessions ADD COLUMN logical_cpus BIGINT", "ALTER TABLE sessions ADD COLUMN os TEXT",
      "ALTER TABLE sessions ADD COLUMN kernel TEXT", "ALTER TABLE sessions ADD COLUMN histogram TEXT",
      "ALTER TABLE sessions ADD COLUMN recorded_utc TEXT",
      "CREATE INDEX sessions_by_machine ON sessions (machine, benchmark, started_utc)",
      "CREATE TABLE library_files ("
      " session_key TEXT NOT NULL REFERENCES sessions (session_key) ON DELETE CASCADE,"
      " path TEXT NOT NULL,"
      " size_bytes BIGINT,"
      " modified_utc TEXT,"
      " sha256 TEXT NOT NULL,"
      " file_version TEXT,"
      " PRIMARY KEY (session_key, path))"},
     FillIdentityFromExports},
}};

int StoredVersion(TSqlDatabase& Db) {
  const std::vector<TSqlRow> Rows = Db.Execute("SELECT MAX(version) FROM schema_version");
  return Rows.empty() || !Rows.front().front() ? 0 : std::stoi(*Rows.front().front());
}

}  // namespace

int MigrateSchema(TSqlDatabase& Db) {
  Db.BeginExclusive();
  try {
    Db.Execute("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL, migrated_utc TEXT NOT NULL)");
    const int Found = StoredVersion(Db);
    if (Found > CurrentSchemaVersion)
      throw EStoreError("the store's schema is version " + std::to_string(Found) + ", newer than this velmora-run's " +
                        std::to_string(CurrentSchemaVersion) + ": use a newer velmora-run");
    for (int V = Found; V < CurrentSchemaVersion; ++V) {
      const TMigration& M = Migrations[static_cast<std::size_t>(V)];
      for (const char* Statement : M.Statements) Db.Execute(Statement);
      if (M.Then != nullptr) M.Then(Db);
      Db.Execute("INSERT INTO schema_version (version, migrated_utc) VALUES (?, ?)",
                 {std::to_string(V + 1), UtcIsoTime(NowUnixMs())});
    }
    Db.Commit();
    return Found;
  } catch (...) {
    Db.Rollback();
    throw;
  }
}
