#include "store/OpenStore.h"

#include "store/PostgresDatabase.h"
#include "store/SqliteDatabase.h"
#include "store/StoreError.h"

namespace {

bool StartsWith(const std::string& Text, const char* Prefix) { return Text.rfind(Prefix, 0) == 0; }
bool IsPostgres(const std::string& Url) { return StartsWith(Url, "postgresql://") || StartsWith(Url, "postgres://"); }

}  // namespace

std::string StoreUrlProblem(const std::string& Url) {
  if (StartsWith(Url, "sqlite:")) return Url.size() > 7 ? "" : "sqlite: names no file (sqlite:PATH)";
  if (!IsPostgres(Url)) return "\"" + Url + "\" is no store: give sqlite:PATH or postgresql://HOST/DATABASE";
  if (UriHasPassword(Url))
    return "a password on the command line is refused (it shows in the process list and the shell's history): "
           "put it in the PostgreSQL password file (PGPASSFILE, else ~/.pgpass) or a service file "
           "(PGSERVICEFILE, else ~/.pg_service.conf, with postgresql://?service=NAME)";
  return {};
}

std::unique_ptr<TResultsStore> OpenResultsStore(const std::string& Url) {
  if (IsPostgres(Url)) return std::make_unique<TResultsStore>(OpenPostgres(Url));
  return std::make_unique<TResultsStore>(OpenSqlite(Url.substr(7)));
}
