#pragma once
// velmora-run started as the benches start it: the substitute device libraries on the loader's path,
// its standard output read back line by line.
#include <functional>
#include <string>
#include <vector>

// Runs velmora-run with Args, handing each line of its standard output (its newline kept) to Line
// as it comes. Returns the program's wait status (as waitpid gives it), or -1 when it could not be
// started.
int RunProgram(const std::vector<std::string>& Args, const std::function<void(const std::string&)>& Line);
