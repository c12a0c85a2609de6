#pragma once
// The trend page's files: the first page (the lab's regressions and every series), a page per series
// and the data file its script draws from. Every text from the store is escaped for HTML; the data
// file is JSON, read by the page's script as data, never as markup.
#include <string>
#include <vector>

#include "TrendSeries.h"

std::string TrendIndexPage(const std::vector<TTrendSeries>& Series);
std::string TrendSeriesPage(const TTrendSeries& S);
// The series' figures for its page's script: "velmoraSeries = {...};".
std::string TrendSeriesData(const TTrendSeries& S);
