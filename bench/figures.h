// SPDX-License-Identifier: GPL-3.0-or-later
// Order statistics of a set of measured times or sizes.
#pragma once

#include <vector>

// The q-quantile (0..1) by nearest rank; 0 for an empty set.
double Quantile(std::vector<double> values, double q);
inline double Median(const std::vector<double>& values) {
    return Quantile(values, 0.5);
}
