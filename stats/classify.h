// Ranges of values for a range-of-values map: the breaks between classes by equal count, equal
// size, natural breaks (Jenks: the least sum of squared deviations within classes) or standard
// deviations about the mean.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace kestgagv::stats {

enum class Distribution { kEqualCount, kEqualSize, kNaturalBreaks, kStdDev };

// The upper bounds of the first `classes - 1` classes (a value equal to a bound belongs to the
// class below it), ascending. By count and by natural breaks, fewer when the values have fewer
// distinct values than classes; none for fewer than two distinct values. NaN values are left out.
std::vector<double> ClassBreaks(std::span<const double> values, int classes, Distribution how);

// The class of a value under those breaks: 0 .. breaks.size().
std::size_t ClassOf(const std::vector<double>& breaks, double value);

}  // namespace kestgagv::stats
