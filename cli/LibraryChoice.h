#pragma once
// The device libraries velmora-run binds at its start: those on the loader's path, or, with
// --library, the named benchmark's device library from the file given.
#include <string>

#include "Options.h"

// Binds the libraries. Gives the reason the program cannot go on (the PCI library does not load, on
// Windows, where the program binds it itself) or the --library file cannot be bound (a benchmark of
// no loadable library, a file that does not load), else "".
std::string BindAskedLibraries(const TCliOptions& Options);
