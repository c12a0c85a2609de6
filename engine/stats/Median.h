#pragma once
#include <cstdint>
#include <vector>

// The median of values (the mean of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> Values);

// The median of whole nanoseconds in whole nanoseconds: for an even count the mean of the two middle
// ones, a half rounded to even, the one way every table and file writes such a median.
int64_t MedianNanoseconds(std::vector<double> Ns);
