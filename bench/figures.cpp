// SPDX-License-Identifier: GPL-3.0-or-later
// Order statistics; see figures.h.
#include "figures.h"

#include <algorithm>
#include <cmath>

double Quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank counts from 1: with 30 values and q 0.25, ceil(7.5) is 8, so index 7 is
    // returned.
    const auto rank = std::size_t(std::ceil(q * double(values.size())));
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}
