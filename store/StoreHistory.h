#pragma once
// The history kept in a results store: the sessions of a benchmark that --record (or --import) put
// there, read back through the export reader as a folder's are, and held to the same rule.
#include <cstdint>
#include <string>

#include "engine/files/HistoryFolder.h"
#include "store/ResultsStore.h"

// The history's sessions of Benchmark (the catalogue's name), oldest first, each once, none started
// after NowUnixMs; a session whose export cannot be read is listed as unread. Throws EStoreError.
THistory ReadStoreHistory(TResultsStore& Store, const std::string& Benchmark, int64_t NowUnixMs);
