#pragma once
// The store's SQL over a PostgreSQL server (libpq).
#include <memory>
#include <string>

#include "store/SqlDatabase.h"

// True when the connection URI carries a password (user:password@, or password=), which the
// command line must not: it shows in the process list and the shell's history.
bool UriHasPassword(const std::string& Uri);

// Connects to the server Uri names (a libpq connection URI; the password from the password file or a
// service file). Throws EStoreError with the server's or the library's reason.
std::unique_ptr<TSqlDatabase> OpenPostgres(const std::string& Uri);
