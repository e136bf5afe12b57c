// Largest value over index ranges of a fixed list, in constant time after a set-up
// of n log n (a sparse table).
#ifndef OTBOUNDS_METHODS_RANGE_MAX_H
#define OTBOUNDS_METHODS_RANGE_MAX_H

#include <algorithm>
#include <cstddef>
#include <vector>

namespace otbounds {

class range_max {
 public:
  explicit range_max(const std::vector<double>& values) {
    table_.push_back(values);
    for (std::size_t span = 1; 2 * span <= values.size(); span *= 2) {
      const std::vector<double>& prev = table_.back();
      std::vector<double> next(prev.size() - span);
      for (std::size_t k = 0; k < next.size(); ++k) next[k] = std::max(prev[k], prev[k + span]);
      table_.push_back(std::move(next));
    }
  }
  // The largest of values[a .. b], for a <= b < size.
  double operator()(std::size_t a, std::size_t b) const {
    std::size_t level = 0;
    while ((std::size_t{2} << level) <= b - a + 1) ++level;
    const std::vector<double>& row = table_[level];
    return std::max(row[a], row[b + 1 - (std::size_t{1} << level)]);
  }

 private:
  std::vector<std::vector<double>> table_;
};

}  // namespace otbounds

#endif
