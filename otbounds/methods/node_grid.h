// The nodes of a grid of hat functions on [0, 1]: 0 = t_0 < t_1 < ... < t_n = 1,
// any doubles. The hat h_k is 1 at t_k, 0 at the other nodes and linear between,
// so the hats sum to 1 on [0, 1] whatever the nodes are; every proof built on the
// hats reads the nodes from here, so a node that is not the real number it was
// meant to be (k / 80 rounded) only moves the grid, never breaks a bound.
#ifndef OTBOUNDS_METHODS_NODE_GRID_H
#define OTBOUNDS_METHODS_NODE_GRID_H

#include <cstddef>
#include <vector>

#include "interval/interval.h"

namespace otbounds {

class node_grid {
 public:
  // n cells of equal length as near as doubles allow: t_k = k / n rounded to
  // nearest (exact when n is a power of two). n >= 1.
  static node_grid uniform(int n);
  // From nodes that start at 0, end at 1 and increase strictly (checked: throws
  // std::invalid_argument otherwise).
  explicit node_grid(std::vector<double> nodes);

  std::size_t cells() const { return t_.size() - 1; }
  std::size_t size() const { return t_.size(); }
  double operator[](std::size_t k) const { return t_[k]; }
  const std::vector<double>& nodes() const { return t_; }
  // t_{k+1} - t_k, enclosed; k < cells().
  interval length(std::size_t k) const { return interval(t_[k + 1]) - interval(t_[k]); }
  // The support [t_{k-1}, t_{k+1}] of hat k, cut at 0 and 1.
  interval support(std::size_t k) const {
    return interval(k > 0 ? t_[k - 1] : 0.0, k + 1 < t_.size() ? t_[k + 1] : 1.0);
  }
  // The longest cell (an upper bound of every t_{k+1} - t_k).
  double longest() const;
  // The cell i with t_i <= x < t_{i+1} (the last cell for x = 1); x in [0, 1].
  std::size_t cell_of(double x) const;

 private:
  node_grid() = default;
  std::vector<double> t_;
};

}  // namespace otbounds

#endif
