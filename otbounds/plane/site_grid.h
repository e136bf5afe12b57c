// The sites of one side of a two-dimensional discretisation: an n x n grid of
// cells of the unit square, or the (m + 1) x (m + 1) nodes of a grid of m x m
// cells; site (r, s) has index r * n + s, r along the first coordinate. A
// quadtree of blocks of sites lets a method bound a whole block of arcs at once.
#ifndef OTBOUNDS_PLANE_SITE_GRID_H
#define OTBOUNDS_PLANE_SITE_GRID_H

#include <array>
#include <cstddef>
#include <vector>

#include "interval/interval.h"

namespace otbounds {

struct site_grid {
  int n = 1;           // sites per side
  double step = 1.0;   // the side of a cell
  bool nodes = false;  // sites are the nodes r * step, not the cells [r, r + 1] * step

  std::size_t size() const { return static_cast<std::size_t>(n) * static_cast<std::size_t>(n); }
  // The coordinates covered by sites r0 .. r1 - 1 of one axis (exact for a
  // step that is a power of two).
  interval span(int r0, int r1) const {
    return nodes ? interval(r0 * step, (r1 - 1) * step) : interval(r0 * step, r1 * step);
  }
};

// A block of sites [r0, r1) x [s0, s1) of a site grid; its children split both
// ranges in halves (one range when the other holds one site).
struct site_block {
  int r0, r1, s0, s1;
  int first_child = -1;  // index of the first child; -1 for a single site
  int children = 0;
  bool single() const { return first_child < 0; }
  std::size_t site(int n) const {
    return static_cast<std::size_t>(r0) * static_cast<std::size_t>(n) +
           static_cast<std::size_t>(s0);
  }
};

class block_tree {
 public:
  explicit block_tree(const site_grid& grid);

  const site_grid& grid() const { return grid_; }
  const std::vector<site_block>& blocks() const { return blocks_; }
  // The blocks of the given depth (the root has depth 0), or single sites above
  // it, in a fixed order: the tasks of a parallel sweep.
  std::vector<int> blocks_at_depth(int depth) const;
  // maximum[b] = the largest value[site] over the sites of block b.
  std::vector<double> maxima(const std::vector<double>& value) const;
  // The box of block b: its span on each axis.
  std::array<interval, 2> box(int b) const;

 private:
  void expand(int index);
  site_grid grid_;
  std::vector<site_block> blocks_;  // the root first
};

}  // namespace otbounds

#endif
