#pragma once
#include <vector>

// The median of values (the mean of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> Values);
