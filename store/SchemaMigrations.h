#pragma once
// The store's schema, version by version: a database of any earlier version (an empty one is
// version 0) is brought to the current one in one transaction, each step recorded in
// schema_version. A database newer than this program is refused, never written.
#include "store/SqlDatabase.h"

inline constexpr int CurrentSchemaVersion = 2;

// Brings Db to CurrentSchemaVersion and gives the version it found. Throws EStoreError.
int MigrateSchema(TSqlDatabase& Db);
