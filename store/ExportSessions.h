#pragma once
// The sessions an export holds, as the store keeps them: one for a run's export, one per benchmark
// of a sweep's. Both the run (its export built in memory) and --import (a file) go through here, so
// a session imported from its file is the session the run stored.
#include <string>
#include <vector>

#include "store/StoredSession.h"

// Machine names the machine; empty: the host the export names. Throws EStoreError when Json is no
// export of this tool.
std::vector<TStoredSession> ExportSessions(const std::string& Json, const std::string& Machine);
