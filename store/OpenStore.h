#pragma once
// A results store named by its URL: sqlite:PATH, or postgresql://... (a libpq connection URI, also
// postgres://). A password inside the URL is refused: the password file or a service file holds it.
#include <memory>
#include <string>

#include "store/ResultsStore.h"

// What is wrong with Url as a store's name; empty when nothing is. Reads no file, reaches no server.
std::string StoreUrlProblem(const std::string& Url);

// Opens the store and migrates its schema. Url must have no StoreUrlProblem. Throws EStoreError.
std::unique_ptr<TResultsStore> OpenResultsStore(const std::string& Url);
