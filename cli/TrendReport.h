#pragma once
// velmora-run --report DIR: the store's trend page, a static site in DIR (index.html first) that
// needs nothing from the network: the chart library is copied beside it. A file whose content is
// unchanged is left alone, so that publishing again rewrites only what a new session changed.
#include <string>

// Writes the site of the store at Url into Folder (made where missing); gives the exit status.
int WriteReport(const std::string& Url, const std::string& Folder);
