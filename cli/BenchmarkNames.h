#pragma once
// Benchmarks named on the command line: a name matches without regard to case, without its "()",
// and with or without its argument text: ADC_SetCal(':AUTO:') is also adc_setcal, adc_setcal':auto:'
// and, as a shell leaves it unquoted, adc_setcal(:auto:).
#include <string>
#include <vector>

// The name as it is compared: lower case, without a trailing "()" and the blanks around the name.
std::string ComparableName(const std::string& Name);

// The catalogue index of each name in Names (in the given order). An unknown name, or one that
// matches more than one benchmark, throws EVelmoraError naming the closest benchmarks.
std::vector<int> FindBenchmarks(const std::vector<std::string>& Names, const std::vector<std::string>& Catalogue);
