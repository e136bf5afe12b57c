/*
 * Builds the nodes of a hat grid, either k / n for n cells or a checked given list, and finds the
 * cell holding a point and the longest cell.
 */
#include "otbounds/methods/node_grid.h"

#include <algorithm>
#include <stdexcept>

namespace otbounds {

node_grid node_grid::uniform(int n) {
  if (n < 1) throw std::invalid_argument("a grid needs at least one cell");
  node_grid g;
  g.t_.resize(static_cast<std::size_t>(n) + 1);
  // k / n is correctly rounded; k * (1 / n) would round twice.
  for (int k = 0; k <= n; ++k) g.t_[static_cast<std::size_t>(k)] = static_cast<double>(k) / n;
  return g;
}

node_grid::node_grid(std::vector<double> nodes) : t_(std::move(nodes)) {
  bool ok = t_.size() >= 2 && t_.front() == 0.0 && t_.back() == 1.0;
  for (std::size_t k = 1; ok && k < t_.size(); ++k) ok = t_[k - 1] < t_[k];
  if (!ok) throw std::invalid_argument("grid nodes must increase strictly from 0 to 1");
}

double node_grid::longest() const {
  double most = 0.0;
  // Taking the sup of each enclosed length keeps the result an upper bound despite rounding.
  for (std::size_t k = 0; k + 1 < t_.size(); ++k) most = std::max(most, length(k).sup());
  return most;
}

std::size_t node_grid::cell_of(double x) const {
  const auto above = std::upper_bound(t_.begin(), t_.end(), x);
  const auto cell = static_cast<std::size_t>(above - t_.begin());
  // One before the first node above x; x = 1 lands past the end and is clamped to the last cell.
  return std::min(cell == 0 ? 0 : cell - 1, cells() - 1);
}

}  // namespace otbounds
