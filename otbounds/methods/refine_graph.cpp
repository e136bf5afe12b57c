#include "otbounds/methods/refine_graph.h"

#include <algorithm>
#include <limits>

#include "otbounds/methods/hat_slices.h"
#include "otbounds/proofs/bounded.h"

namespace otbounds {

namespace {

const double kInfinity = std::numeric_limits<double>::infinity();

// The upper end of an enclosure, +inf unless it is bounded.
double top(const interval& v) {
  return bounded(v) ? v.sup() : kInfinity;
}

// sup over x in X of b(x, T(x)) with T(x) in Y, T(m) in tm and T' = slope, by the
// mean value theorem along the segment: b(m, T(m)) + (b_x + b_y T')(X x Y) (X - m).
double along(const interval& at_mid, const interval& bx, const interval& by, const interval& slope,
             const interval& x, double m) {
  return top(at_mid + (bx + by * slope) * (x - interval(m)));
}

// sup over the piece X of c(x, T(x)): the least of the box enclosure, the mean value
// form of c, and, for a cost with kinks, that of the branch that equals c on X x Y
// when the signs of all g_k are proved there, or of the two branches of the one
// kink left, combined by its sign (c = max(c+, c-) or min(c+, c-)).
double sup_on_graph(const refine_cost& cost, const interval& x, const interval& y, double m,
                    const interval& tm, const interval& slope) {
  double best = top(cost.at(cost_part::value, x, y));
  best =
      std::min(best, along(cost.at(cost_part::value, interval(m), tm), cost.at(cost_part::dx, x, y),
                           cost.at(cost_part::dy, x, y), slope, x, m));
  unsigned pattern = 0;
  int free = -1;
  if (cost.kinks() == 0 || !cost.patterns_over(x, y, pattern, free)) return best;
  const auto branch = [&](unsigned p) {
    return along(cost.pattern_at(p, branch_part::value, interval(m), tm),
                 cost.pattern_at(p, branch_part::dx, x, y),
                 cost.pattern_at(p, branch_part::dy, x, y), slope, x, m);
  };
  if (free < 0) return std::min(best, branch(pattern));
  const double plus = branch(pattern), minus = branch(pattern | 1u << free);
  return std::min(best, cost.kink_sign(free) > 0 ? std::max(plus, minus) : std::min(plus, minus));
}

}  // namespace

cell_floors::cell_floors(const density_range& f, const node_grid& grid) {
  low_.resize(grid.cells() * kPieces);
  pieces_.resize(grid.cells() * kPieces);
  for (std::size_t k = 0; k < grid.cells(); ++k) {
    // Cell k is the right side of hat k: the same cuts as that hat's slices.
    const std::vector<hat_slice> slices = hat_slices(grid, k, static_cast<int>(kPieces));
    const std::size_t right = slices.size() - kPieces;
    for (std::size_t p = 0; p < kPieces; ++p) {
      const hat_slice& s = slices[right + p];
      pieces_[k * kPieces + p] = interval(s.lo, s.hi);
      low_[k * kPieces + p] = std::max(lower_end(f(s.lo, s.hi)), 0.0);
    }
  }
}

double graph_coupling_bound(const refine_cost& cost, const graph_pair& p, bool increasing) {
  const interval box_x = p.xs.support(p.i), box_y = p.ys.support(p.j);
  const double whole = top(cost.at(cost_part::value, box_x, box_y));
  if (whole == kInfinity) return kInfinity;
  const interval most(whole);
  const double w_hi = upper_end(p.wi), v_hi = upper_end(p.vj);
  if (!(w_hi > 0.0 && v_hi > 0.0 && w_hi < kInfinity && v_hi < kInfinity)) return whole;
  interval sum(0.0);
  // The slices of hat i's support with the hat's integral over each: those of the
  // cell to the left of x_i first (where there is one), then those to its right,
  // cut as cell_floors cuts each cell.
  const std::vector<hat_slice> slices =
      hat_slices(p.xs, p.i, static_cast<int>(cell_floors::kPieces));
  for (const bool left : {true, false}) {
    if (left ? p.i == 0 : p.i == p.xs.cells()) continue;
    const std::size_t cx = left ? p.i - 1 : p.i;
    // T maps the cell onto the y cell next to y_j on the same side (rising T) or on
    // the other side (falling T).
    const bool y_left = left == increasing;
    if (y_left ? p.j == 0 : p.j == p.ys.cells()) continue;
    const std::size_t cy = y_left ? p.j - 1 : p.j;
    const double a = p.xs[cx], b = p.xs[cx + 1], c = p.ys[cy], d = p.ys[cy + 1];
    const interval lx = interval(b) - interval(a);
    const interval ratio = (interval(d) - interval(c)) / lx;
    const interval slope = increasing ? ratio : -ratio;
    const auto image = [&](const interval& x) {
      const interval t = (x - interval(a)) * ratio;
      return (increasing ? interval(c) + t : interval(d) - t).intersect(interval(c, d));
    };
    for (std::size_t q = 0; q < cell_floors::kPieces; ++q) {
      const interval x = p.fx.piece(cx, q);
      const interval y = image(x);
      if (y.isEmpty()) continue;
      double g_floor = kInfinity;
      for (std::size_t r = 0; r < cell_floors::kPieces; ++r) {
        if (!p.fy.piece(cy, r).intersect(y).isEmpty()) g_floor = std::min(g_floor, p.fy.at(cy, r));
      }
      if (!(g_floor < kInfinity)) continue;
      const std::size_t first = left || p.i == 0 ? 0 : cell_floors::kPieces;
      const interval hat_mass = slices[first + q].weight;
      const interval density = interval(
          std::min(lower_end(interval(p.fx.at(cx, q)) / interval(w_hi)),
                   lower_end(interval(g_floor) * interval(lower_end(ratio)) / interval(v_hi))));
      const double common =
          std::max(lower_end(hat_mass * interval(std::max(density.inf(), 0.0))), 0.0);
      if (common == 0.0) continue;
      const double m = x.inf() + (x.sup() - x.inf()) / 2;
      const double on_graph =
          std::min(sup_on_graph(cost, x, y, m, image(interval(m)), slope), whole);
      sum += interval(common) * (interval(on_graph) - most);
    }
  }
  return std::min(whole, upper_end(most + sum));
}

}  // namespace otbounds
