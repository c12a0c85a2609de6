#pragma once
// The store's SQL over an SQLite file.
#include <memory>
#include <string>

#include "store/SqlDatabase.h"

// Opens (creating it and its folder's file, not the folder) the SQLite file at Path. Throws EStoreError.
std::unique_ptr<TSqlDatabase> OpenSqlite(const std::string& Path);
