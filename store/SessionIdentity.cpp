#include "store/SessionIdentity.h"

#include <string>

namespace {

TSqlValue IdentityNumber(const std::optional<int64_t>& V) { return V ? TSqlValue(std::to_string(*V)) : TSqlValue(); }

TSqlValue NonEmpty(const std::string& Text) { return Text.empty() ? TSqlValue() : TSqlValue(Text); }

}  // namespace

void WriteSessionIdentity(TSqlDatabase& Db, const TStoredSession& S) {
  Db.Execute(
      "UPDATE sessions SET host = ?, cpu_model = ?, logical_cpus = ?, os = ?, kernel = ?, histogram = ?"
      " WHERE session_key = ?",
      {NonEmpty(S.Host), NonEmpty(S.CpuModel), IdentityNumber(S.LogicalCpus), NonEmpty(S.Os), NonEmpty(S.Kernel),
       S.HistogramJson, S.Key});
  for (const TStoredLibrary& L : S.Libraries)
    Db.Execute(
        "INSERT INTO library_files (session_key, path, size_bytes, modified_utc, sha256, file_version)"
        " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (session_key, path) DO NOTHING",
        {S.Key, L.Path, IdentityNumber(L.SizeBytes), L.ModifiedUtc, L.Sha256, L.FileVersion});
}
