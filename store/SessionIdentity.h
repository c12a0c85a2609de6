#pragma once
// What a session's row holds beyond its figures: the machine's identity (host, processor, cores,
// system and kernel), the device-library files it measured and its histogram. Written when a session
// is added, and filled in from the kept export for sessions stored before the store had them.
#include "store/SqlDatabase.h"
#include "store/StoredSession.h"

// Writes S's identity onto its row (which must exist) and its library files. Throws EStoreError.
void WriteSessionIdentity(TSqlDatabase& Db, const TStoredSession& S);
