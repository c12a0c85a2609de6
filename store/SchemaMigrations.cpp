#include "store/SchemaMigrations.h"

#include <array>
#include <string>
#include <vector>

#include "store/StoreError.h"
#include "store/UtcTime.h"

namespace {

// Migrations[V] brings version V to V + 1. Types both databases read alike: TEXT, BIGINT.
const std::array<std::vector<const char*>, CurrentSchemaVersion> Migrations = {{
    {"CREATE TABLE sessions ("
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
     " PRIMARY KEY (session_key, percentile))"},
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
      for (const char* Statement : Migrations[static_cast<std::size_t>(V)]) Db.Execute(Statement);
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
