/*
 * Cuts each hat's support into pieces, bounds from above the probability each piece carries, and
 * uses those bounds to bound the cost of a product of two hats box by box. A hat_pieces is built
 * once from the density and the hat masses; product_cost_by_pieces then reads two hats' pieces
 * through of().
 */
#include "otbounds/methods/refine_pieces.h"

#include <algorithm>
#include <limits>

#include "otbounds/methods/hat_slices.h"
#include "otbounds/proofs/bounded.h"

namespace otbounds {

namespace {

// Sub-intervals per half-cell: the box-by-box bound exceeds the product's cost by
// about the cost's slope times h / kHalfPieces.
constexpr int kHalfPieces = 8;
const double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

hat_pieces::hat_pieces(const density_range& f, const std::vector<hat_moments>& m,
                       const node_grid& grid) {
  pieces_.resize(m.size());
  for (std::size_t k = 0; k < m.size(); ++k) {
    // The lower end of the hat's mass, so that a slice's mass divided by it bounds that slice's
    // probability from above.
    const double w = lower_end(m[k].mass);
    for (const hat_slice& s : hat_slices(grid, k, kHalfPieces)) {
      const interval mass = s.weight * f(s.lo, s.hi).intersect(interval(0.0, kInfinity));
      double upper = 1.0;
      // Where w may be 0 or the slice's mass is unbounded, the bound stays at 1, which every
      // probability meets.
      if (w > 0.0 && bounded(mass)) upper = std::min(1.0, upper_end(mass / interval(w)));
      pieces_[k].push_back({s.lo, s.hi, upper});
    }
  }
}

double product_cost_by_pieces(const refine_cost& cost, const std::vector<hat_pieces::piece>& px,
                              const std::vector<hat_pieces::piece>& py) {
  const auto span = [](const std::vector<hat_pieces::piece>& pieces) {
    double lo = kInfinity, hi = -kInfinity;
    for (const hat_pieces::piece& p : pieces) {
      lo = std::min(lo, p.lo);
      hi = std::max(hi, p.hi);
    }
    return interval(lo, hi);
  };
  const interval whole = cost.at(cost_part::value, span(px), span(py));
  if (!bounded(whole)) return kInfinity;
  // This is c0, the least cost over the pair's box, so every excess sup c - c0 is non-negative.
  // Upper bounds of the probabilities can then stand in for the probabilities themselves.
  const interval floor(whole.inf());
  interval sum(0.0);
  for (const hat_pieces::piece& a : px) {
    for (const hat_pieces::piece& b : py) {
      const interval c = cost.at(cost_part::value, interval(a.lo, a.hi), interval(b.lo, b.hi));
      if (!bounded(c)) return kInfinity;
      sum += interval(a.upper) * interval(b.upper) * (interval(c.sup()) - floor);
    }
  }
  return upper_end(floor + sum);
}

}  // namespace otbounds
