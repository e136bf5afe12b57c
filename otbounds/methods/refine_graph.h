// A coupling of two hat pieces that follows a curve: where the plan moves mass
// along a kink of the cost, the product of the two hats spreads it a distance
// O(h) off the kink at a cost O(h) per unit, while moving x to T(x), T linear
// between the nodes and mapping hat onto hat, keeps it within O(h^2) of the kink
// whenever the kink passes through the pair's nodes.
#ifndef OTBOUNDS_METHODS_REFINE_GRAPH_H
#define OTBOUNDS_METHODS_REFINE_GRAPH_H

#include <cstddef>
#include <vector>

#include "interval/interval.h"
#include "otbounds/methods/density_range.h"
#include "otbounds/methods/node_grid.h"
#include "otbounds/methods/refine_cost.h"

namespace otbounds {

// Lower ends of a density on equal pieces of every cell of a grid, cut as the
// hats' slices are (hat_slices.h).
class cell_floors {
 public:
  static constexpr std::size_t kPieces = 8;
  // Evaluates f (not safe to share with other threads while it runs).
  cell_floors(const density_range& f, const node_grid& grid);
  // At most f on piece p of cell k, at least 0.
  double at(std::size_t k, std::size_t p) const { return low_[k * kPieces + p]; }
  // Piece p of cell k.
  const interval& piece(std::size_t k, std::size_t p) const { return pieces_[k * kPieces + p]; }

 private:
  std::vector<double> low_;
  std::vector<interval> pieces_;
};

// What one pair of hats is made of: hat i of the grid xs (density floors fx,
// mass w_i enclosed) and hat j of ys (floors fy, mass v_j).
struct graph_pair {
  const node_grid& xs;
  const node_grid& ys;
  const cell_floors& fx;
  const cell_floors& fy;
  std::size_t i, j;
  interval wi, vj;
};

// An upper bound of the cost of a coupling of p_i = h_i f / w_i and
// q_j = h_j g / v_j: T maps [x_i-1, x_i+1] onto [y_j-1, y_j+1] linearly on each
// half, rising (increasing) or falling, so that h_j(T(x)) = h_i(x); the common part
// sigma = min(p_i, q_j(T) |T'|) moves to T(x) and the rest, of mass 1 - sigma(1),
// is coupled in any way:
//   cost <= M + sum over pieces P of sigma(P) (sup_P c(x, T(x)) - M),
// M = sup c over the pair's box, sigma(P) bounded below by the densities' floors.
// sup_P c(x, T(x)) is bounded by the mean value form along the segment (of c, or of
// the branches of a cost with kinks, where at most one kink's sign is unproved over
// the piece), so it is O(h^2) where T runs within O(h^2) of a kink. +inf when M is unbounded.
// Halves missing on either side (hats at 0 or 1) carry no common part.
double graph_coupling_bound(const refine_cost& cost, const graph_pair& p, bool increasing);

}  // namespace otbounds

#endif
